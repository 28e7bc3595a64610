// The page's calls into the program for its command line. The program alone
// knows its options and the run's link (program/page_arguments.h): the page
// hands it its address and takes back the arguments, the files to fetch and
// to offer, and where the run is recorded. An instance of the program that
// never runs its main, made once from its compiled code, answers the calls
// (program/page_calls.h), which never wait. Touches no page.

// createFarrowick: the program's factory; programCode: a promise of its
// compiled module. Gives the calls:
// - options(query): { args, outputs, keys, keysFile, outputFolder, recordsFolder, muted }
//   from the address's query (location.search);
// - run(args, fragment): { args, recording, shared } for one start, with a
//   shared run's replay when the fragment (location.hash) shares one.
export async function programCalls(createFarrowick, programCode) {
  const code = await programCode;
  const module = await new Promise((resolve, reject) => {
    createFarrowick({
      noInitialRun: true,
      farrowickAside: true, // no records folder of its own (hosts/web/records.js)
      print: () => {},
      printErr: () => {},
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(code, imports)
          .then((instance) => receive(instance))
          .catch(reject);
        return {};
      },
      onAbort: (what) => reject(new Error(String(what))),
    }).then(resolve, reject);
  });
  const call = (name, ...texts) =>
    JSON.parse(
      module.ccall(
        name,
        'string',
        texts.map(() => 'string'),
        texts,
      ),
    );
  return {
    options: (query) => call('farrowick_page_options', query),
    run: (args, fragment) => call('farrowick_page_run', JSON.stringify(args), fragment),
  };
}
