// The BIOS-like keyboard buffer of the machine.
#pragma once

// Reads keys until none is waiting.
void EmptyKeyboard();
