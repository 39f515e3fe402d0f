// Functions of the page that the program's link needs beside its EM_JS calls.
mergeInto(LibraryManager.library, {
  // The environment is set by the page before main (HOME and XDG_STATE_HOME inside
  // the kept directory), so it must be in the build even before anything reads it.
  web_environment__deps: ['$ENV'],
  web_environment__postset: 'Module["ENV"] = ENV;',
  web_environment: function () {},
});
