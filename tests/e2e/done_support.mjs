// A step that succeeded, as a person meets it: the live region says it, nothing on the page says
// it failed, and the focus rests on a heading (the open dialog's, else the screen's), never on the
// page itself.
import assert from 'node:assert/strict';

export async function saidDone(h, text) {
  await h.page.waitForFunction((t) => document.querySelector('[data-live-region]')?.textContent === t, text);
  // The focus moves as the closed dialog's effects finish, which may be a frame later.
  await h.page.waitForFunction(() => document.activeElement?.matches('h1, h2, h3'), null, { timeout: 5_000 }).catch(() => {});
  const seen = await h.page.evaluate(() => ({
    alerts: [...document.querySelectorAll('[role="alert"]')].map((el) => el.textContent),
    focus: document.activeElement?.matches('h1, h2, h3') ? 'a heading' : (document.activeElement?.outerHTML.slice(0, 120) ?? 'none'),
  }));
  assert.deepEqual(seen, { alerts: [], focus: 'a heading' }, `after "${text}"`);
}
