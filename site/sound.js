// Sound: Web Audio, tones one after another. Browsers let a page sound only
// after the player's first key or click; until then tones are timed and
// silent. The mute is here alone: the player's, kept for the next visit;
// ?mute mutes this visit (once the program has read the address). The
// program asks soundOn() before every tone.
//
// settings: the player's kept settings; onButton: a page button's action;
// showProblem: a line for the player when the browser plays no sound.
export function createSound({ settings, onButton, showProblem }) {
  let audio = null;
  let muted = settings.get('mute', false);
  function start() {
    if (audio || muted) return;
    try {
      audio = new AudioContext();
      audio.resume();
    } catch (e) {
      showProblem('This browser plays no sound: ' + e.message);
    }
  }
  function soundOn() {
    return !!audio && !muted && audio.state === 'running';
  }
  // The program places its tones on the audio clock itself, from the emulated
  // clock: the samples start at atSeconds. Without samples, this only tells
  // the audio clock's time, which the program places them by.
  function playSamples(samples, sampleRate, atSeconds) {
    const now = audio.currentTime;
    if (samples.length === 0) return now;
    const buffer = audio.createBuffer(1, samples.length, sampleRate);
    const channel = buffer.getChannelData(0);
    for (let i = 0; i < samples.length; i++) channel[i] = samples[i] / 32768;
    const source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.destination);
    source.start(Math.max(atSeconds, now));
    return now;
  }
  function showMute() {
    const button = document.getElementById('mute');
    button.textContent = muted ? 'Sound off' : 'Sound on';
    button.setAttribute('aria-pressed', String(muted));
    button.title = muted ? 'The game is muted: press for sound' : 'Press to mute the game';
  }
  onButton('mute', () => {
    muted = !muted;
    settings.set('mute', muted);
    showMute();
    if (!muted) start();
  });
  showMute();

  return {
    start,
    soundOn,
    playSamples,
    // ?mute: this visit is muted, and the player's setting stays as it was.
    muteThisVisit() {
      if (muted) return;
      muted = true;
      showMute();
    },
    // A hidden tab's sound waits.
    hidden(isHidden) {
      if (!audio) return;
      if (isHidden) audio.suspend();
      else audio.resume();
    },
  };
}
