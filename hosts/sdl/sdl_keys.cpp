// The PC BIOS view of the host keyboard: ASCII codes for ordinary keys,
// character 0 and the scan code for the extended ones.
#include "hosts/sdl/sdl_keys.h"

namespace {

// Keys that have a scan code of their own but no character.
std::optional<KeyText> extendedKeyFor(SDL_Keycode key) {
    switch (key) {
    case SDLK_UP: return ExtendedKeyText(scanCode::up);
    case SDLK_DOWN: return ExtendedKeyText(scanCode::down);
    case SDLK_LEFT: return ExtendedKeyText(scanCode::left);
    case SDLK_RIGHT: return ExtendedKeyText(scanCode::right);
    case SDLK_HOME: return ExtendedKeyText(scanCode::home);
    case SDLK_END: return ExtendedKeyText(scanCode::end);
    case SDLK_PAGEUP: return ExtendedKeyText(scanCode::pageUp);
    case SDLK_PAGEDOWN: return ExtendedKeyText(scanCode::pageDown);
    case SDLK_INSERT: return ExtendedKeyText(scanCode::insert);
    case SDLK_DELETE: return ExtendedKeyText(scanCode::del);
    default: break;
    }
    if (key >= SDLK_F1 && key <= SDLK_F10) return ExtendedKeyText(static_cast<char>(scanCode::f1 + (key - SDLK_F1)));
    return std::nullopt;
}

// The keypad without Num Lock is the cursor block; with it, its digits come as text.
std::optional<SDL_Keycode> keypadAsCursorKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_KP_8: return SDLK_UP;
    case SDLK_KP_2: return SDLK_DOWN;
    case SDLK_KP_4: return SDLK_LEFT;
    case SDLK_KP_6: return SDLK_RIGHT;
    case SDLK_KP_7: return SDLK_HOME;
    case SDLK_KP_1: return SDLK_END;
    case SDLK_KP_9: return SDLK_PAGEUP;
    case SDLK_KP_3: return SDLK_PAGEDOWN;
    case SDLK_KP_0: return SDLK_INSERT;
    case SDLK_KP_PERIOD: return SDLK_DELETE;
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
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyText(1, keyEnter);
    case SDLK_ESCAPE: return KeyText(1, keyEsc);
    case SDLK_BACKSPACE: return KeyText(1, 8);
    case SDLK_TAB: return KeyText(1, 9);
    default: break;
    }
    if (auto cursor = extendedKeyFor(key)) return cursor;
    if ((modifiers & KMOD_NUM) == 0) {
        if (auto cursorKey = keypadAsCursorKey(key)) return extendedKeyFor(*cursorKey);
    }
    // Ctrl+letter is a control character, as on a PC. Ctrl together with Alt
    // is AltGr on some hosts, which types the layout's own characters instead.
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    const bool alt = (modifiers & KMOD_ALT) != 0;
    if (ctrl && !alt && key >= SDLK_a && key <= SDLK_z) {
        return KeyText(1, static_cast<char>(1 + (key - SDLK_a)));
    }
    return std::nullopt;
}

std::vector<KeyText> KeyTextsForTypedText(std::string_view utf8) {
    std::vector<KeyText> keys;
    for (char c : utf8) {
        // Bytes of multi-byte characters are 0x80 and up: all of them dropped.
        if (c >= 32 && c < 127) keys.emplace_back(1, c);
    }
    return keys;
}
