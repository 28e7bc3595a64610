// The program's command line from the page's address, with the native
// options' names: ?clock=, ?until=, ?keys= (a key script's address), ?record,
// ?log, ?trace and ?shot= (outputs, offered as downloads when it ends),
// ?args= (the game's own words) and ?mute; and a shared run's. Touches no page.

// The page's folders in the program's file system.
export const recordsFolder = '/records';
export const keysFile = '/input/keys.txt';
export const outputFolder = '/output';

// { args, outputs: the files to offer, keysAddress: the key script's, or null, muted }
export function programOptions(params) {
  const args = ['--dir', recordsFolder];
  const outputs = [];
  for (const name of ['clock', 'until']) if (params.has(name)) args.push('--' + name, params.get(name));
  const keysAddress = params.has('keys') ? params.get('keys') : null;
  if (keysAddress !== null) args.push('--keys', keysFile);
  const files = { record: 'record.keys', log: 'events.log', trace: 'trace.csv' };
  for (const [name, file] of Object.entries(files)) {
    if (params.has(name)) {
      args.push('--' + name, outputFolder + '/' + file);
      outputs.push(file);
    }
  }
  for (const ms of params.getAll('shot')) {
    const file = 'shot-' + ms + '.png';
    args.push('--shot', ms + ':' + outputFolder + '/' + file);
    outputs.push(file);
  }
  if (params.has('args')) {
    args.push('--');
    for (const word of params.get('args').split(/\s+/)) if (word) args.push(word);
  }
  return { args, outputs, keysAddress, muted: params.has('mute') };
}

// The position of an option among the program's own (before "--"), or -1.
export function optionAt(args, name) {
  const end = args.indexOf('--') < 0 ? args.length : args.indexOf('--');
  for (let i = 0; i < end; i++) if (args[i] === name) return i;
  return -1;
}
export function dropOption(args, name) {
  for (let at; (at = optionAt(args, name)) >= 0;) args.splice(at, 2);
}
// Adds an option and its value before the game's own words.
export function addOption(args, name, value) {
  const end = args.indexOf('--') < 0 ? args.length : args.indexOf('--');
  args.splice(end, 0, name, value);
}

// The arguments of a shared run's replay: its link as the keys, in place of
// the page's own keys, clock and the game's words, which the run carries.
// The records folder stays: a run that carries its records replays from
// them in memory, and one without them (a link of the page's first kind may
// have none) starts from the player's, never saving into them.
export function replayArguments(args, link) {
  const replay = args.slice();
  for (const name of ['--keys', '--clock']) dropOption(replay, name);
  if (replay.indexOf('--') >= 0) replay.splice(replay.indexOf('--'));
  addOption(replay, '--keys', link);
  return replay;
}
