// The real window as the desktop sees it, under a real window manager (mutter in X11 mode) on the
// test's Xvfb: its WM_CLASS names the desktop entry, the page's own window buttons sit where the
// desktop's layout puts them and minimise, maximise and close it, a close hides it (the first one,
// with no tray host on this bus, after the line that says how it comes back), and a second start
// brings a minimised or hidden window back with the focus and ends at once.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';
import { FakeService } from '../support/fake_service.mjs';
import { Desktop } from '../support/desktop.mjs';
import { binaries } from '../support/paths.mjs';
import { Profile } from '../support/profile.mjs';
import { WindowApp } from '../support/window_app.mjs';
import { SMOKE_SCREENS } from './screens.mjs';

const run = promisify(execFile);
const settingsScreen = SMOKE_SCREENS.find((screen) => screen.name === 'settings');
const APP_ID = 'com.halvoric.vemtotracking';

async function soon(check, what, timeoutMs = 15_000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (await check()) return;
    if (Date.now() > deadline) throw new Error(`${what}: not within ${timeoutMs} ms`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const xprop = async (...args) => (await run('xprop', args)).stdout;

// mutter as the X11 window manager, with a runtime folder of its own; resolves once it manages.
async function startWindowManager() {
  const runtime = mkdtempSync(path.join(tmpdir(), 'orv-wm-'));
  const wm = spawn('mutter', ['--x11', '--replace', '--sm-disable'], {
    env: { ...process.env, XDG_RUNTIME_DIR: runtime, NO_AT_BRIDGE: '1' },
    stdio: 'ignore',
  });
  const exit = new Promise((resolve) => wm.on('exit', resolve));
  await soon(async () => (await xprop('-root', '_NET_SUPPORTING_WM_CHECK')).includes('window id'), 'mutter manages');
  return {
    async stop() {
      wm.kill('SIGTERM');
      await exit;
      rmSync(runtime, { recursive: true, force: true });
    },
  };
}

// The app window's id: the one mapped window named as the program's title.
async function windowId() {
  const { stdout } = await run('xdotool', ['search', '--sync', '--onlyvisible', '--name', '^VemtoTracking$']);
  return stdout.trim().split('\n')[0];
}

const wmState = async (id) => (await xprop('-id', id, 'WM_STATE')).match(/window state: (\w+)/)?.[1];
const maximised = async (id) => (await xprop('-id', id, '_NET_WM_STATE')).includes('_NET_WM_STATE_MAXIMIZED_VERT');
const visible = async () =>
  (await run('xdotool', ['search', '--onlyvisible', '--name', '^VemtoTracking$']).catch(() => ({ stdout: '' }))).stdout.trim() !== '';
const press = (app, control) => app.evaluate(`document.querySelector('.window-control--${control}').click();`);
const activeWindow = async () => Number((await xprop('-root', '_NET_ACTIVE_WINDOW')).match(/window id # (0x[0-9a-f]+)/)?.[1]);
const focusedOn = async (id) => (await visible()) && (await activeWindow()) === Number(id);
// Each button of the title bar: [name, pressed, left edge, width, height].
const titleBarButtons = (app) =>
  app.evaluate(`return [...document.querySelectorAll('.app-titlebar .window-control')].map((b) => {
    const box = b.getBoundingClientRect();
    return [b.getAttribute('aria-label'), b.getAttribute('aria-pressed'), box.left, box.width, box.height];
  });`);

// The program started again with the profile of the running one; resolves to its exit and output.
function startAgain(profile, service) {
  const began = Date.now();
  const child = spawn(binaries.orvalune, [], {
    env: profile.env(service.baseUrl, {
      DISPLAY: process.env.DISPLAY,
      XAUTHORITY: process.env.XAUTHORITY ?? '',
      DBUS_SESSION_BUS_ADDRESS: process.env.DBUS_SESSION_BUS_ADDRESS ?? 'disabled:',
      NO_AT_BRIDGE: '1',
    }),
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  for (const stream of [child.stdout, child.stderr]) stream.on('data', (text) => (output += text));
  return new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal, output, ms: Date.now() - began })));
}

test('DesktopWindow.NamedControlledAndBroughtBackByASecondStart', { timeout: 180_000 }, async () => {
  const profile = new Profile();
  const service = await FakeService.start();
  const wm = await startWindowManager();
  const desktop = await Desktop.start();
  let app;
  try {
    profile.writeSettings(settingsScreen.settings);
    // The desktop's button layout, as GNOME or KDE would set it: all three at the left, close first.
    mkdirSync(path.join(profile.configHome, 'gtk-3.0'), { recursive: true });
    writeFileSync(path.join(profile.configHome, 'gtk-3.0', 'settings.ini'), '[Settings]\ngtk-decoration-layout=close,minimize,maximize:\n');
    app = await WindowApp.start(profile, service.baseUrl);
    await app.waitFor('.app-titlebar .window-controls');
    const id = await windowId();
    assert.match(await xprop('-id', id, 'WM_CLASS'), new RegExp(`"${APP_ID}", "${APP_ID}"`));
    // GTK draws the frame: the window manager adds no title bar above the page's.
    assert.match(await xprop('-id', id, '_GTK_FRAME_EXTENTS'), /= \d+, \d+, \d+, \d+/);
    await app.screenshot('desktop-window-title-bar');
    assert.deepEqual(await app.evaluate('return [window.innerWidth, window.innerHeight];'), [1040, 720]);

    const buttons = await titleBarButtons(app);
    assert.deepEqual(buttons.map(([name, pressed]) => [name, pressed]), [['Close', null], ['Minimize', null], ['Maximize', 'false']]);
    assert.ok(buttons.every(([, , left, width, height]) => left < 120 && width >= 24 && height >= 24), JSON.stringify(buttons));

    await press(app, 'toggle_maximize');
    await soon(() => maximised(id), 'maximised from the page');
    await soon(async () => (await titleBarButtons(app))[2][1] === 'true', 'the maximise button pressed');
    assert.equal((await titleBarButtons(app))[2][0], 'Restore');
    await press(app, 'toggle_maximize');
    await soon(async () => !(await maximised(id)), 'restored from the page');
    await soon(async () => (await titleBarButtons(app))[2][0] === 'Maximize', 'the button says Maximize again');

    await press(app, 'minimize');
    await soon(async () => (await wmState(id)) === 'Iconic', 'minimised from the page');
    const again = await startAgain(profile, service);
    assert.equal(again.code, 0, again.output);
    assert.match(again.output, /another process owns this profile: it shows its window/);
    await soon(async () => (await wmState(id)) === 'Normal', 'shown again by a second start');
    console.log(`second start ended after ${again.ms} ms`);

    // No tray host on this bus: the first close shows the line, and the window hides at its OK.
    await press(app, 'close');
    await app.waitFor('.close-notice');
    assert.equal(await wmState(id), 'Normal');
    await app.screenshot('desktop-window-close-notice');
    // A modal line: the focus is on its OK, and the page behind is out of Tab's reach.
    const held = await app.evaluate(
      `const notice = document.querySelector('.close-notice');
      return [notice.getAttribute('aria-modal'), document.activeElement.textContent, document.querySelector('.sidebar').closest('[inert]') !== null];`,
    );
    assert.deepEqual(held, ['true', 'OK', true]);
    await app.evaluate(`document.querySelector('.close-notice button').click();`);
    await soon(async () => !(await visible()), 'hidden at the line\'s OK');
    // Another window took the focus by a click since: the second start brings ours forward over it.
    // The editor stands beside ours on this 1280 × 800 screen, where a click reaches it.
    const editor = await desktop.open({ appClass: 'Editor', title: 'notes.txt', width: 100, height: 200 });
    const clickEditor = () =>
      run('xdotool', ['windowmove', '--sync', String(editor), '1170', '300', 'mousemove', '--sync', '1220', '400', 'click', '1']).then(
        async () => (await activeWindow()) === Number(editor),
      );
    await soon(clickEditor, 'the editor in front');
    assert.equal((await startAgain(profile, service)).code, 0);
    await soon(() => focusedOn(id), 'the hidden window shown again with the focus by a second start');

    // The window manager's close (WM_DELETE_WINDOW, as its Alt+F4 sends) hides it at once now.
    await desktop.requestClose(id);
    await soon(async () => !(await visible()), 'hidden by the window manager\'s close');
    assert.equal((await startAgain(profile, service)).code, 0);
    await soon(() => focusedOn(id), 'shown again with the focus');

    // Shown but behind a window clicked since: a second start brings it forward over that one.
    await soon(clickEditor, 'the editor in front again');
    assert.ok(await visible());
    assert.equal((await startAgain(profile, service)).code, 0);
    await soon(() => focusedOn(id), 'brought forward over the editor by a second start');
    assert.ok(app.running, app.stderr);
  } finally {
    const exit = await app?.close();
    await desktop.close();
    await wm.stop();
    await service.close();
    profile.remove();
    if (exit) assert.deepEqual(exit, { code: 0, signal: null }, app.stderr);
  }
});
