// The real window, native Wayland, on a sway with no bar (started as from a text console): no tray
// shows our icon, the page's close and sway's own (`swaymsg kill`, what mod+Shift+q does) hide the
// window, and a second start brings it back with the focus.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { test } from 'node:test';
import { promisify } from 'node:util';
import { closeAndComeBack } from '../support/window_comes_back.mjs';

const run = promisify(execFile);
const OURS = '[app_id="com.halvoric.vemtotracking"]';

// Whether sway's focus is on our window (headless sway has no keyboard to tell the window).
async function swayFocusesOurs() {
  const { stdout } = await run('swaymsg', ['-r', '-t', 'get_tree']);
  const walk = (node) =>
    (node.app_id === 'com.halvoric.vemtotracking' && node.focused && node.visible) ||
    [...(node.nodes ?? []), ...(node.floating_nodes ?? [])].some(walk);
  return walk(JSON.parse(stdout));
}

test('SwayWithoutABar.CloseHidesAndASecondStartBringsTheWindowBackFocused', { timeout: 180_000 }, async () => {
  assert.ok(process.env.SWAYSOCK, 'run under scripts/with-sway');
  await closeAndComeBack(async () => {
    await run('swaymsg', [`${OURS} kill`]);
  }, swayFocusesOurs);
});
