// The real window on plain Xvfb, with no window manager: the page's close and a WM_DELETE_WINDOW
// from another client hide the window (nothing could minimise it), and a second start shows it again
// with the focus.
import { execFile } from 'node:child_process';
import { test } from 'node:test';
import { promisify } from 'node:util';
import { Desktop } from '../support/desktop.mjs';
import { closeAndComeBack } from '../support/window_comes_back.mjs';

const run = promisify(execFile);

test('NoWindowManager.CloseHidesAndASecondStartBringsTheWindowBackFocused', { timeout: 180_000 }, async () => {
  const desktop = await Desktop.start();
  try {
    await closeAndComeBack(async () => {
      const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', '^VemtoTracking$']);
      await desktop.requestClose(stdout.trim().split('\n')[0]);
    });
  } finally {
    await desktop.close();
  }
});
