// The real window, native Wayland, on KWin with no panel (so no tray host): the page's close and
// KWin's own close hide the window, and a second start brings it back with the focus.
import { execFile } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';
import { closeAndComeBack } from '../support/window_comes_back.mjs';

const run = promisify(execFile);
const gdbus = (objectPath, method, ...args) =>
  run('gdbus', ['call', '--session', '--dest', 'org.kde.KWin', '--object-path', objectPath, '--method', method, ...args]);

// KWin closes our window as its title bar's close button does (xdg_toplevel.close), from a script.
async function closeFromKWin() {
  const file = path.join(process.env.XDG_RUNTIME_DIR, `orv-close-${Date.now()}.js`);
  writeFileSync(
    file,
    `for (const w of workspace.clientList()) if (w.resourceClass == "com.halvoric.vemtotracking") w.closeWindow();\n`,
  );
  const { stdout } = await gdbus('/Scripting', 'org.kde.kwin.Scripting.loadScript', file, path.basename(file, '.js'));
  const id = Number(stdout.match(/-?\d+/)[0]);
  // KWin 6 puts the script at /Scripting/ScriptN, KWin 5 at /N.
  await gdbus(`/Scripting/Script${id}`, 'org.kde.kwin.Script.run').catch(() => gdbus(`/${id}`, 'org.kde.kwin.Script.run'));
}

test('KWinWithoutATray.CloseHidesAndASecondStartBringsTheWindowBackFocused', { timeout: 180_000 }, async () => {
  await closeAndComeBack(closeFromKWin);
});
