// The page's side of the program (Module.farrowickPage), declared here once:
// what the browser's build calls on it, and with how many arguments
// (hosts/web/web_view.cpp, web_page.cpp, records.js), what the program
// writes there for the page to read, and the board's side that the
// program's board client calls (hosts/web/board_services.js, made by
// board_run.js). makeFarrowickPage checks that the page hands in each of
// them, and nothing else.

// The program's calls to the page: each one's count of arguments.
export const pageCalls = Object.freeze({
  show: 8, // (view, width, height, spans, picture, pictureWidth, pictureHeight, fresh): scaled rows to the canvas
  viewSize: 0, // () => the canvas's width * 65536 + height, in device pixels
  keep: 3, // (picture, width, height): the last picture, copied as the host goes
  soundOn: 0, // () => whether a tone would be heard
  playSamples: 3, // (samples, sampleRate, atSeconds) => the audio clock's time now
  padInputs: 1, // (index) => the pad's buttons as bits, -1 when there is none
  paused: 0, // () => whether the game waits
  roundEnded: 1, // ({ simulation, score })
  recordsNote: 1, // (note): what became of the stored records
});

// What the program writes on the page for it to read, and its value at a start.
export const programWrites = Object.freeze({
  emulatedMs: 0, // the emulated time of the last refresh
  modesSet: 0, // how many video modes the game has set
});

// The board's side (Module.farrowickPage.board): its calls, each one's count
// of arguments, and wishes, the player's wishes that the client takes.
export const boardCalls = Object.freeze({
  todaysRide: 0, // () => whether the page asks for the ride of the day
  here: 1, // (boardHere): a new game, with a board or without one
  news: 1, // ({ round, stage, text, entry, nameTaken }): the client's words about a round
});

function checkCalls(given, declared, where) {
  for (const name of Object.keys(given)) {
    if (!(name in declared)) throw new Error(`${where}: ${name} is no member of the program's page`);
  }
  for (const [name, count] of Object.entries(declared)) {
    const call = given[name];
    if (typeof call !== 'function') throw new Error(`${where}: ${name} is not given`);
    if (call.length > count)
      throw new Error(`${where}: ${name} takes ${call.length} arguments, the program gives ${count}`);
  }
}

// The page handed to one start of the program: calls, each of pageCalls;
// board, the board's side ({ ...boardCalls, wishes: [] }). Nothing can be
// added to it later, so that a name the program or the page gets wrong fails.
export function makeFarrowickPage(calls, board) {
  checkCalls(calls, pageCalls, 'the page');
  if (!board || !Array.isArray(board.wishes)) throw new Error('the board: wishes is not a list');
  checkCalls(Object.fromEntries(Object.entries(board).filter(([name]) => name !== 'wishes')), boardCalls, 'the board');
  return Object.preventExtensions({ ...calls, board, ...programWrites });
}
