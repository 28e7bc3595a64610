// The page's boxes over the picture and its lines under it: the help, the
// box of the program's end, the problem box, the update note and the
// records' note; the page's buttons, which hand the keys back to the game;
// and whether the game waits behind a box. The Share panel (share.js) and
// the Board panel (board_run.js) are their own.
//
// share, board: their panels; view: the picture, which takes the keys back.
export function createPanels({ share, board, view }) {
  const $ = (id) => document.getElementById(id);
  const help = $('help');

  // A button of the page: its action, then the keys go back to the game
  // (unless the action opened a box of its own), so that Enter and Space do
  // not press it again.
  function onButton(id, action) {
    $(id).addEventListener('click', async (event) => {
      await action(event);
      if (!boxOpen()) view.focus({ preventScroll: true });
    });
  }
  function boxOpen() {
    return !help.hidden || share.isOpen() || board.isOpen();
  }

  // The help, over the picture; the game waits while it is open. It opens
  // at its top, with the touch controls first on a touch screen.
  let helpFrom = null;
  function showHelp(open) {
    if (open) {
      const touchRow = $('help-touch');
      const rows = touchRow.parentElement;
      if (document.body.dataset.input === 'touch') rows.prepend(touchRow);
      else rows.append(touchRow);
      helpFrom = document.activeElement;
      board.showKey();
      help.hidden = false;
      help.scrollTop = 0;
      help.focus({ preventScroll: true });
    } else {
      help.hidden = true;
      const back = helpFrom && helpFrom.isConnected && !helpFrom.matches('button') ? helpFrom : view;
      back.focus({ preventScroll: true });
    }
  }
  onButton('help-open', () => showHelp(true));
  onButton('help-close', () => showHelp(false));

  // A hidden tab pauses the game, and its sound; so do the help, the Share
  // panel and the Board panel (once the crashed bike is on the picture: after
  // a crash the game shows its cleared page for a refresh or two before it
  // draws the crashed bike there).
  let crashInView = true; // false from a round's end until the crashed bike is presented
  function paused() {
    return document.hidden || !help.hidden || share.isOpen() || (board.isOpen() && crashInView);
  }

  function showProblem(text) {
    $('problem').textContent = text;
    $('problem').hidden = false;
  }

  return {
    onButton,
    boxOpen,
    helpOpen: () => !help.hidden,
    showHelp,
    paused,
    roundEnded() {
      crashInView = false;
    },
    // Whether a round ended and the crashed bike is not in view yet; then the picture that is not all black.
    waitingForPicture: () => !crashInView,
    pictureShown() {
      crashInView = true;
    },
    showProblem,
    recordsNote(note) {
      $('records-note').textContent = note;
      showProblem(note);
    },
    // The box at the program's end, with the files it wrote to download ({ name, bytes }).
    showEnded(text, files) {
      const downloads = $('downloads');
      downloads.textContent = '';
      for (const { name, bytes } of files) {
        const link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([bytes]));
        link.download = name;
        link.textContent = name;
        downloads.append(link, ' ');
      }
      $('ended-text').textContent = text;
      $('ended').hidden = false;
      $('again').focus();
    },
    hideEnded() {
      $('ended').hidden = true;
      $('downloads').textContent = '';
    },
    showUpdate(text) {
      $('update').textContent = text;
      $('update').hidden = false;
    },
  };
}
