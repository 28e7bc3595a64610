// The PC BIOS view of the host keyboard: ASCII codes for ordinary keys,
// character 0 and the scan code for the extended ones.
#include "hosts/sdl/sdl_keys.h"

#include "host_interface/pc_keys.h"

namespace {

// The window's keys that are PC keys without a character of their own.
std::optional<PcKey> pcKeyFor(SDL_Keycode key) {
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return PcKey::enter;
    case SDLK_ESCAPE: return PcKey::esc;
    case SDLK_BACKSPACE: return PcKey::backspace;
    case SDLK_TAB: return PcKey::tab;
    case SDLK_UP: return PcKey::up;
    case SDLK_DOWN: return PcKey::down;
    case SDLK_LEFT: return PcKey::left;
    case SDLK_RIGHT: return PcKey::right;
    case SDLK_HOME: return PcKey::home;
    case SDLK_END: return PcKey::end;
    case SDLK_PAGEUP: return PcKey::pageUp;
    case SDLK_PAGEDOWN: return PcKey::pageDown;
    case SDLK_INSERT: return PcKey::insert;
    case SDLK_DELETE: return PcKey::del;
    default: break;
    }
    if (key >= SDLK_F1 && key <= SDLK_F10) return PcFunctionKey(1 + static_cast<int>(key - SDLK_F1));
    return std::nullopt;
}

// The keypad without Num Lock is the cursor block; with it, its digits come as text.
std::optional<PcKey> keypadAsCursorKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_KP_8: return PcKey::up;
    case SDLK_KP_2: return PcKey::down;
    case SDLK_KP_4: return PcKey::left;
    case SDLK_KP_6: return PcKey::right;
    case SDLK_KP_7: return PcKey::home;
    case SDLK_KP_1: return PcKey::end;
    case SDLK_KP_9: return PcKey::pageUp;
    case SDLK_KP_3: return PcKey::pageDown;
    case SDLK_KP_0: return PcKey::insert;
    case SDLK_KP_PERIOD: return PcKey::del;
    default: return std::nullopt;
    }
}

} // namespace

HostKey HostKeyFor(SDL_Keycode key, uint16_t modifiers) {
    if (key == SDLK_F11) return HostKey::toggleFullscreen;
    if (key == SDLK_F12) return HostKey::screenshot;
    if (key == SDLK_F9) return HostKey::saveClip;
    if (key == SDLK_PAUSE) return HostKey::pause;
    const bool alt = (modifiers & KMOD_ALT) != 0;
    if (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) return HostKey::toggleFullscreen;
    // Ctrl+= and Ctrl+- as in a browser; "+" is Shift+= on many layouts.
    if ((modifiers & KMOD_CTRL) != 0 && !alt) {
        if (key == SDLK_EQUALS || key == SDLK_PLUS || key == SDLK_KP_PLUS) return HostKey::scaleUp;
        if (key == SDLK_MINUS || key == SDLK_KP_MINUS) return HostKey::scaleDown;
    }
    return HostKey::none;
}

std::optional<KeyText> KeyTextForKeyDown(SDL_Keycode key, uint16_t modifiers) {
    if (auto pcKey = pcKeyFor(key)) return KeyTextOf(*pcKey);
    if ((modifiers & KMOD_NUM) == 0) {
        if (auto cursor = keypadAsCursorKey(key)) return KeyTextOf(*cursor);
    }
    if ((modifiers & KMOD_CTRL) != 0 && key >= SDLK_a && key <= SDLK_z)
        return CtrlLetterKeyText(static_cast<char>('a' + (key - SDLK_a)), (modifiers & KMOD_ALT) != 0);
    return std::nullopt;
}

std::vector<KeyText> KeyTextsForTypedText(std::string_view utf8) {
    std::vector<KeyText> keys;
    for (char c : utf8)
        if (auto key = TypedKeyText(c)) keys.push_back(std::move(*key));
    return keys;
}
