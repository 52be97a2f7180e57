// Debian's Chromium driven by playwright-core, with the flags of the house plan. The page runs at
// APP_ORIGIN, whose every request is answered from the binary's embedded asset table; any other
// request is refused and kept, so a test can prove that nothing left the page.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { chromiumPath, requireWeb } from './paths.mjs';

const { chromium } = requireWeb('playwright-core');

// http://*.localhost is a secure context for Chromium (crypto.randomUUID, module scripts), and
// page.route can answer it, which it cannot do for a custom scheme.
export const APP_ORIGIN = 'http://app.localhost';
const TABLE_ORIGIN = 'app://localhost';

export const CHROMIUM_FLAGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export function launchBrowser(profile) {
  const home = path.join(profile.root, 'chromium-home');
  mkdirSync(home, { recursive: true });
  return chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: CHROMIUM_FLAGS,
    env: { PATH: '/usr/bin:/bin', HOME: home, LANG: 'C.UTF-8' },
  });
}

// Answers the app origin from `test:asset`; the headers are the scheme's, with its origin named
// as the routed one (Access-Control-Allow-Origin, a Content-Security-Policy's sources).
export async function routeAppOrigin(context, app, outside) {
  await context.route('**/*', async (route) => {
    const url = new URL(route.request().url());
    if (url.origin !== APP_ORIGIN) {
      outside.push({ url: url.href, method: route.request().method() });
      await route.abort('blockedbyclient');
      return;
    }
    const answer = await app.call('test:asset', { path: url.pathname + url.search });
    if (!answer.ok) {
      await route.fulfill({ status: 599, body: `test:asset failed: ${answer.error}` });
      return;
    }
    const headers = {};
    for (const [name, value] of answer.value.headers) headers[name] = value.replaceAll(TABLE_ORIGIN, APP_ORIGIN);
    await route.fulfill({ status: answer.value.status, headers, body: Buffer.from(answer.value.body, 'base64') });
  });
}
