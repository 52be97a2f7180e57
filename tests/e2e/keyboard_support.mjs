// Keyboard walks shared by the dialog and menu tests: what has the focus, and a dialog or a
// menu driven by keys alone from the control that opens it.
import assert from 'node:assert/strict';

const focused = (h) =>
  h.page.evaluate(() => {
    const el = document.activeElement;
    if (!el || el === document.body) return { inDialog: false, id: 'body' };
    if (!el.dataset.walkId) el.dataset.walkId = String(Math.random());
    return { inDialog: el.closest('[role="dialog"], dialog[open]') !== null, id: el.dataset.walkId };
  });

export const hasFocus = (locator) => locator.evaluate((el) => el === document.activeElement);

// The focus moves as the closed dialog's effects finish, which may be a frame after it left.
export async function focusComesTo(locator, message) {
  for (let i = 0; i < 20 && !(await hasFocus(locator)); i++) await new Promise((resolve) => setTimeout(resolve, 50));
  if (await hasFocus(locator)) return;
  const where = await locator.page().evaluate(() => document.activeElement?.outerHTML.slice(0, 120));
  assert.fail(`${message} (it is on ${where})`);
}

// Presses `key` until the focus comes back to an element it was on; every stop is in the dialog.
async function cycle(h, name, key) {
  const seen = new Set();
  for (let i = 0; i < 300; i++) {
    await h.page.keyboard.press(key);
    const now = await focused(h);
    assert.ok(now.inDialog, `${name}: ${key} #${i + 1} left the dialog`);
    if (seen.has(now.id)) return;
    seen.add(now.id);
  }
  assert.fail(`${name}: ${key} never came round`);
}

// The quiet (ghost) buttons of the open dialogs whose text is under 4.5 : 1 against what lies
// behind it, in the light and the dark theme: "theme name ratio" each. Cancel is often the
// focused default; it must not read as disabled.
export const paleDialogButtons = (h) =>
  h.page.evaluate(() => {
    const channels = (colour) => colour.match(/[\d.]+/g).map(Number);
    const luminance = ([r, g, b]) =>
      [r, g, b]
        .map((c) => c / 255)
        .map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4))
        .reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
    const backdrop = (el) => {
      for (let box = el; box; box = box.parentElement) {
        const c = channels(getComputedStyle(box).backgroundColor);
        if (c.length === 3 || c[3] === 1) return c;
      }
      return [255, 255, 255];
    };
    const root = document.documentElement;
    const before = root.getAttribute('data-theme');
    const pale = [];
    for (const theme of ['light', 'dark']) {
      root.setAttribute('data-theme', theme);
      // Colours change with a transition: read where they end.
      document.getAnimations().forEach((a) => a.finish());
      for (const button of document.querySelectorAll(':is([role="dialog"], [role="alertdialog"], dialog[open]) .vemto-btn--ghost:enabled')) {
        const [a, b] = [luminance(channels(getComputedStyle(button).color)), luminance(backdrop(button))];
        const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
        if (ratio < 4.5) pale.push(`${theme} ${button.textContent.trim()} ${ratio.toFixed(2)}`);
      }
    }
    if (before === null) root.removeAttribute('data-theme');
    else root.setAttribute('data-theme', before);
    return pale;
  });

// Opens a dialog with Enter on `opener`; the focus is inside, the page behind is inert, its quiet
// buttons are readable, Tab and Shift+Tab go round inside, Escape closes and the focus is back on
// the opener.
export async function walkDialog(h, name, opener) {
  await opener.focus();
  await h.page.keyboard.press('Enter');
  const dialog = h.page.getByRole('dialog');
  await dialog.waitFor();
  assert.ok((await focused(h)).inDialog, `${name}: the focus is not in the dialog`);
  assert.deepEqual(await paleDialogButtons(h), [], `${name}: a pale quiet button`);
  // A native modal <dialog> makes the page inert by itself.
  const inert = await opener.evaluate((el) => el.closest('[inert]') !== null || document.querySelector('dialog:modal') !== null);
  assert.ok(inert, `${name}: the page behind is not inert`);
  await cycle(h, name, 'Tab');
  await cycle(h, name, 'Shift+Tab');
  await h.page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
  await focusComesTo(opener, `${name}: the focus is not back on the opener`);
}

// The list a menu button opens, and the text of the option it points at.
const listOf = async (h, trigger) => h.page.locator(`[id="${await trigger.getAttribute('aria-controls')}"]`);
const pointed = (list) =>
  list.evaluate((el) => document.getElementById(el.getAttribute('aria-activedescendant'))?.textContent.trim());
const enabledOptions = (list) =>
  list.evaluate((el) =>
    [...el.querySelectorAll('[role="option"], [role^="menuitem"]')].filter((o) => !o.disabled).map((o) => o.textContent.trim()),
  );

// Opens a menu with Enter on `trigger`; the list has the focus at `start` (the current choice or
// the first option that can be picked); the arrows pass over disabled options and stop at the ends,
// Home and End jump, Escape closes and gives the focus back. Returns the options that can be picked.
export async function walkMenu(h, name, trigger, start) {
  await trigger.focus();
  await h.page.keyboard.press('Enter');
  const list = await listOf(h, trigger);
  await list.waitFor();
  assert.ok(await hasFocus(list), `${name}: the list does not have the focus`);
  const options = await enabledOptions(list);
  assert.equal(await pointed(list), start ?? options[0], `${name}: opens at the current choice`);
  const steps = [
    ['Home', options[0]],
    ['ArrowUp', options[0]],
    ['ArrowDown', options[1] ?? options[0]],
    ['End', options.at(-1)],
    ['ArrowDown', options.at(-1)],
  ];
  for (const [key, expected] of steps) {
    await h.page.keyboard.press(key);
    assert.equal(await pointed(list), expected, `${name}: after ${key}`);
  }
  await h.page.keyboard.press('Escape');
  await list.waitFor({ state: 'detached' });
  assert.ok(await hasFocus(trigger), `${name}: the focus is not back on its button`);
  return options;
}

// Picks `option` by keys alone: ArrowDown on the button opens, Home, ArrowDown to it, then `key`.
export async function pickByKeys(h, trigger, options, option, key = 'Enter') {
  await trigger.focus();
  await h.page.keyboard.press('ArrowDown');
  const list = await listOf(h, trigger);
  await list.waitFor();
  await h.page.keyboard.press('Home');
  for (let i = 0; i < options.indexOf(option); i++) await h.page.keyboard.press('ArrowDown');
  assert.equal(await pointed(list), option);
  await h.page.keyboard.press(key);
  await list.waitFor({ state: 'detached' });
  assert.ok(await hasFocus(trigger), 'the focus is not back on the button after a pick');
}
