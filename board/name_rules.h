// When two names are the same to a reader's eye.
#pragma once

#include <string>
#include <string_view>

// The name's skeleton: two names a reader could take for each other have
// the same one. Meant for names BoardName kept.
std::string NameSkeleton(std::string_view boardName);
