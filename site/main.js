// The page's one entry point, a module that index.html loads after the
// program's classic script (farrowick.js, which defines createFarrowick):
// it makes the page's parts and hands each the others it needs. Nothing is
// shared between the site's files through globals. The page's state is put
// on window.farrowick and the share's on window.farrowickShare, for the
// browser tests and for a curious player to look at, not for the site's
// own files.
import { startPage } from './page.js';
import { createShare } from './share.js';
import { createBoardRun } from './board_run.js';

const state = { framesPresented: 0, outputs: {}, module: null, ended: false, page: null };
const view = document.getElementById('view');
const share = createShare({ view });
const board = createBoardRun({ view });
window.farrowick = state;
window.farrowickShare = share;
startPage({ state, share, board, createFarrowick: globalThis.createFarrowick });
