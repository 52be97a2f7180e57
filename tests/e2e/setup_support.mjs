// Shared by the browser tests of the setup path.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

export const settingsOf = (h) => JSON.parse(readFileSync(h.profile.file('settings.json'), 'utf8'));
export const text = (h, selector) => h.page.locator(selector).first().innerText();
export const stepLabel = (h) => text(h, '.capture-step-label');
export const SAVE_ERROR = 'Local settings could not be saved. Try again.';

export const WORKSPACES = [
  { id: '5d0c4b1e-8a7f-4e22-b6c3-1f0e9a8d7c02', name: 'Acme Robotics', kind: 'team', role: 'employee' },
  { id: '9e1f2a3b-4c5d-4e6f-8a9b-0c1d2e3f4a03', name: 'Home', kind: 'family', role: 'employee' },
];
export const USER_ID = '0b7e6a52-3f1d-4c11-9a53-6a1f2e9d4c01';
export const loginAnswer = {
  tokens: { access_token: 'access-1', refresh_token: 'refresh-1' },
  user: { id: USER_ID, email: 'ana@example.test', username: 'ana', display_name: 'Ana', account_type: 'employee' },
};

// The settings file as the process writes it, once it matches.
export async function waitForSettings(h, predicate) {
  for (let i = 0; i < 100; i++) {
    if (predicate(settingsOf(h))) return settingsOf(h);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.fail(`settings never matched: ${JSON.stringify(settingsOf(h))}`);
}
