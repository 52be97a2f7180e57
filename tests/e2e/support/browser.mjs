// Debian's Chromium driven by playwright-core, with the flags of the house plan. The page runs at
// APP_ORIGIN, whose every request is answered from the binary's embedded asset table; any other
// request is refused and kept, so a test can prove that nothing left the page.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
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

function launchBrowser() {
  const home = mkdtempSync(path.join(tmpdir(), 'orvalune-chromium-'));
  const launched = chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: CHROMIUM_FLAGS,
    env: { PATH: '/usr/bin:/bin', HOME: home, LANG: 'C.UTF-8' },
  });
  return { launched, home };
}

// One Chromium per test process: each test gets a fresh context (storage of its own), and a launch
// spared per test is seconds on a small machine. The browser closes a moment after the last test
// lets it go, so the process can end.
let shared = null;

export async function acquireBrowser() {
  if (!shared) {
    const entry = { ...launchBrowser(), users: 0, timer: null };
    shared = entry;
    entry.launched.then(
      (browser) => browser.on('disconnected', () => forget(entry)),
      () => forget(entry),
    );
  }
  clearTimeout(shared.timer);
  shared.users += 1;
  return shared.launched;
}

export function releaseBrowser() {
  const entry = shared;
  if (!entry) return;
  entry.users -= 1;
  if (entry.users > 0) return;
  entry.timer = setTimeout(() => forget(entry), 1000);
}

function forget(entry) {
  if (shared === entry) shared = null;
  entry.launched
    .then((browser) => browser.close())
    .catch(() => {})
    .finally(() => rmSync(entry.home, { recursive: true, force: true }));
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
