// The player's settings of the page (the mute, the vibration), kept by the
// browser under farrowick.NAME; the default when it keeps none.
export const settings = {
  get(name, otherwise) {
    try {
      const value = localStorage.getItem('farrowick.' + name);
      return value === null ? otherwise : value === '1';
    } catch {
      return otherwise;
    }
  },
  set(name, on) {
    try {
      localStorage.setItem('farrowick.' + name, on ? '1' : '0');
    } catch {
      /* not kept */
    }
  },
};
