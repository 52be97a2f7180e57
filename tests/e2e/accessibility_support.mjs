// The accessibility pass of the screen tests: axe-core (web/'s dev dependency) in the page, limited
// to names (the visible words part of them), roles, ARIA validity, landmarks, heading order and
// scrolling regions a keyboard can reach (colour contrast is the design's), and the walks that use it.
import assert from 'node:assert/strict';
import { pageSettled, waitUntil } from './admin_support.mjs';
import { requireWeb } from './support/paths.mjs';

const AXE = requireWeb.resolve('axe-core/axe.min.js');

const RULES = [
  'aria-allowed-attr', 'aria-allowed-role', 'aria-command-name', 'aria-dialog-name', 'aria-hidden-body',
  'aria-hidden-focus', 'aria-input-field-name', 'aria-meter-name', 'aria-progressbar-name',
  'aria-prohibited-attr', 'aria-required-attr', 'aria-required-children', 'aria-required-parent',
  'aria-roles', 'aria-toggle-field-name', 'aria-tooltip-name', 'aria-valid-attr', 'aria-valid-attr-value',
  'button-name', 'empty-heading', 'empty-table-header', 'heading-order', 'image-alt', 'input-button-name',
  'label', 'label-content-name-mismatch', 'landmark-one-main', 'landmark-unique', 'link-name', 'list',
  'listitem', 'nested-interactive', 'presentation-role-conflict', 'region', 'role-img-alt',
  'scrollable-region-focusable', 'select-name', 'svg-img-alt',
];

// Opens the page (withApp's `goto: false`) with axe-core in it, an init script as the bridge's.
export async function openWithAxe(h, path = '/') {
  await h.page.addInitScript({ path: AXE });
  await h.goto(path);
}

// The same for a page already open: it is built again with axe-core in it.
export async function reloadWithAxe(h) {
  await h.page.addInitScript({ path: AXE });
  await h.page.reload();
}

// The problems axe finds in what is shown, one line each: rule, element, what is wrong.
async function axeProblems(page) {
  return page.evaluate(async (rules) => {
    const known = new Set(window.axe.getRules().map((r) => r.ruleId));
    const unknown = rules.filter((r) => !known.has(r));
    if (unknown.length) return [`unknown rules: ${unknown.join(', ')}`];
    const result = await window.axe.run(document, { runOnly: { type: 'rule', values: rules }, resultTypes: ['violations'] });
    return result.violations.flatMap((v) => v.nodes.map((n) => `${v.id}: ${n.target.join(' ')}: ${n.failureSummary}`));
  }, RULES);
}

// axe over the page in the light and the dark theme.
export async function assertAccessible(h, where) {
  for (const colorScheme of ['light', 'dark']) {
    await h.page.emulateMedia({ colorScheme });
    await h.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    assert.deepEqual(await axeProblems(h.page), [], `${where} (${colorScheme})`);
  }
  await h.page.emulateMedia({ colorScheme: 'light' });
}

// Buttons of one table that a screen reader could not tell apart: their shared names.
export function repeatedNamesInTables(page) {
  return page.evaluate(() => {
    window.axe.setup(document);
    try {
      return [...document.querySelectorAll('table')].flatMap((table) => {
        // A hidden button has no name (axe's button-name finds a shown one without).
        const names = [...table.querySelectorAll('button, [role="button"]')]
          .map((b) => window.axe.commons.text.accessibleText(b))
          .filter((name) => name !== '');
        return names.filter((name, i) => names.indexOf(name) !== i);
      });
    } finally {
      window.axe.teardown();
    }
  });
}

export const focusIsLost = (page) => page.evaluate(() => document.activeElement === null || document.activeElement === document.body);

// Every screen of the sidebar by keys alone: Enter on its item; the focus is never on the page
// itself, no two buttons of a table share a name, and axe finds nothing in either theme. The
// sidebar is walked once it lists every screen of `expected`.
export async function walkScreens(h, who, expected) {
  // The compact sidebar keeps some screens under "More".
  const more = h.page.locator('summary.nav-item');
  if (await more.count()) {
    await more.focus();
    await h.page.keyboard.press('Enter');
    await h.page.locator('details.employee-more[open]').waitFor();
  }
  const items = h.page.locator('button.nav-item');
  const listed = async () => (await items.allInnerTexts()).map((label) => label.trim());
  const labels = await waitUntil(async () => {
    const shown = await listed();
    return expected.every((e) => shown.includes(e)) && shown;
  }, `${who}: the sidebar lists ${expected}`);
  for (const [i, label] of labels.entries()) {
    const item = items.nth(i);
    await item.focus();
    await h.page.keyboard.press('Enter');
    await h.page.waitForFunction((el) => el.getAttribute('aria-current') === 'page', await item.elementHandle());
    // The screen has its answers: every call the page made so far was answered and drawn.
    // (twice: a drawn answer may lead to the next call).
    for (let round = 0; round < 2; round++) {
      await waitUntil(() => h.bridge.calls.every((c) => c.done), `the answers of ${label}`);
      await pageSettled(h);
    }
    const where = `${who}, ${label}`;
    assert.equal(await focusIsLost(h.page), false, `${where}: the focus is on the page itself`);
    assert.deepEqual(await repeatedNamesInTables(h.page), [], `${where}: buttons of one table share a name`);
    await assertAccessible(h, where);
  }
}
