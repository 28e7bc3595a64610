// What the page does with a key press before the program sees it: the
// page's own keys (help, fullscreen, closing a box), a focused control's
// Enter and Space, and everything else handed to the program with its
// modifiers, where hosts/web/web_keys.cpp decides whether it is the game's
// key or the browser's. Touches no page.
//
// press: { key (KeyboardEvent.key), ctrl, alt, meta, shift, onControl (a
// button, a field or a link has the focus) }
// state: { helpOpen, shareOpen (the Share panel or the Board's) }
// The action, one of:
//   'close-help', 'close-share', 'help', 'fullscreen': the page's own;
//   'none': the key is the browser's, the page does nothing with it;
//   'program': handed to the program, which types it when it is the game's
//              (a shared run plays its own keys: the program takes only Esc,
//              which stops it, and any key once it holds at its round's end).
export function pageKeyAction(press, state) {
  const plain = !press.ctrl && !press.alt && !press.meta;
  const helpKey = plain && (press.key === '?' || press.key === 'F1');
  if (state.helpOpen) return press.key === 'Escape' || helpKey ? 'close-help' : 'none';
  if (state.shareOpen) return press.key === 'Escape' ? 'close-share' : 'none';
  if (press.key === 'F11' || (press.alt && !press.ctrl && !press.meta && press.key === 'Enter')) return 'fullscreen';
  if (helpKey) return 'help';
  if (press.onControl && (press.key === 'Enter' || press.key === ' ')) return 'none';
  return 'program';
}

// The modifiers as the program takes them (farrowick_key_down).
export const modifierBits = { ctrl: 1, alt: 2, meta: 4, shift: 8 };
export function modifiersOf(press) {
  return (
    (press.ctrl ? modifierBits.ctrl : 0) |
    (press.alt ? modifierBits.alt : 0) |
    (press.meta ? modifierBits.meta : 0) |
    (press.shift ? modifierBits.shift : 0)
  );
}
