// Faces fetched when the game needs them (see WebFonts): the full CJK faces, and the faces of the
// fallback chain listed in fonts/fallback/list.json. Each call answers 0 while they come, 1 once
// they are in the game's file system, -1 when they could not be fetched; the first call starts it.
(function () {
  'use strict';
  const state = {};

  async function put(url, path) {
    const reply = await fetch(url);
    if (!reply.ok) throw new Error(url + ': ' + reply.status);
    const bytes = new Uint8Array(await reply.arrayBuffer());
    const dir = path.substring(0, path.lastIndexOf('/'));
    FS.mkdirTree(dir);
    FS.writeFile(path, bytes);
  }

  function once(name, work) {
    if (!(name in state)) {
      state[name] = 0;
      work().then(() => { state[name] = 1; }, (e) => {
        console.warn('fonts: ' + name + ' could not be fetched', e);
        state[name] = -1;
      });
    }
    return state[name];
  }

  Module.fonts = {
    full: () => once('full', () => Promise.all([
      put('fonts/NotoSansCJK-Regular.otf', '/fonts/full/NotoSansCJK-Regular.otf'),
      put('fonts/NotoSansCJK-Bold.otf', '/fonts/full/NotoSansCJK-Bold.otf'),
    ])),
    fallbacks: () => once('fallbacks', async () => {
      const reply = await fetch('fonts/fallback/list.json');
      if (!reply.ok) throw new Error('fonts/fallback/list.json: ' + reply.status);
      const files = await reply.json();
      await Promise.all(files.map((f) => put('fonts/fallback/' + f, '/fonts/fallback/' + f)));
    }),
  };
})();
