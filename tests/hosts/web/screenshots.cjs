// The page's pictures in docs/: a ride at 1920 x 1080 and 1280 x 800, and on
// a phone sideways and upright with its touch controls. Run after the check
// has built it:
//   NODE_PATH=build/web/npm/node_modules node tests/hosts/web/screenshots.cjs
'use strict';
const path = require('node:path');
const web = require('./browser_support.cjs');

const shots = [
  { file: 'page-1920x1080.png', width: 1920, height: 1080 },
  { file: 'page-1280x800.png', width: 1280, height: 800 },
  { file: 'page-phone-landscape.png', width: 844, height: 390, phone: true },
  { file: 'page-phone-portrait.png', width: 390, height: 844, phone: true },
];

(async () => {
  const world = await web.launch();
  for (const shot of shots) {
    const context = await world.browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({
      width: shot.width,
      height: shot.height,
      deviceScaleFactor: shot.phone ? 3 : 1,
      isMobile: !!shot.phone,
      hasTouch: !!shot.phone,
    });
    // The arcade golden run, in the air over the second ramp.
    await page.goto(world.base + '?mute&keys=golden/arcade/run.keys');
    await page.waitForFunction(() => window.farrowick.emulatedMs >= 6600, { polling: 10, timeout: 60000 });
    await page.screenshot({ path: path.join(web.sourceDir, 'docs', shot.file) });
    console.log('docs/' + shot.file);
    await context.close();
  }
  await world.close();
})();
