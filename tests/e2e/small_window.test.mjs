// Every screen at the smallest window (880 × 600) in all nine languages: the header title stays
// readable, dates, durations, amounts and short labels never break over two lines, and nothing
// sticks out of its card or tile. Pictures in English, French and Japanese, light and dark.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { AdminModel } from './support/admin_model.mjs';
import { BillingModel } from './support/billing_model.mjs';
import { withApp } from './support/harness.mjs';
import { USER_ID } from './support/profile.mjs';
import { WorkModel } from './support/work_model.mjs';
import { member, openScreen as openBilling, project, withBilling } from './support/billing_app.mjs';
import { activity, at, personalAt, shot } from './personal_support.mjs';
import { pickAndStart } from './work_timer_support.mjs';

const timeout = 600_000;
const BIZ = '7d1e2f30-4a5b-4c6d-8e9f-0a1b2c3d4e5f';
// In the order of the language menu.
const LANGUAGES = ['en', 'zh', 'ja', 'vi', 'id', 'fr', 'es', 'uz', 'ru'];
const PICTURED = new Set(['en', 'fr', 'ja']);
const done = { onboarding_completed: true, capture_consent_version: 1, consented: true };

// What is wrong with the page as drawn: a list of short descriptions, empty when all is well.
function layoutProblems() {
  const problems = [];
  const text = (el) => (el.innerText || el.getAttribute('aria-label') || el.className).trim().slice(0, 40);
  const title = document.querySelector('.header h1');
  if (title && title.scrollWidth > title.clientWidth + 1) problems.push(`header title cut: ${title.innerText}`);
  if (title && title.getBoundingClientRect().width < 120 && title.scrollWidth > 120) problems.push('header title is a stub');
  if (document.scrollingElement.scrollWidth > innerWidth) problems.push('the page scrolls sideways');

  // The header's controls stay whole inside the main column, the status pill's text uncut.
  const main = document.querySelector('.main').getBoundingClientRect();
  for (const control of document.querySelectorAll('.header-right > *')) {
    const r = control.getBoundingClientRect();
    if (r.left < main.left - 1 || r.right > main.right + 1) problems.push(`header control outside the window: ${text(control)}`);
  }
  for (const pill of document.querySelectorAll('.header .vm-trackpill')) {
    if (pill.scrollWidth > pill.clientWidth + 1) problems.push(`status pill cut: ${pill.innerText}`);
  }
  // The window title gives way before anything else of the title bar (the running task).
  const windowTitle = document.querySelector('.app-titlebar-title');
  if (windowTitle) {
    const t = windowTitle.getBoundingClientRect();
    for (const item of document.querySelectorAll('.app-titlebar > :not(.app-titlebar-title)')) {
      const r = item.getBoundingClientRect();
      if (r.width > 0 && r.left < t.right && r.right > t.left) problems.push(`title under ${text(item)}: ${windowTitle.innerText}`);
    }
  }
  // The current screen's item is in view in the sidebar, with its group's label, clear of the shades.
  const nav = document.querySelector('.sidebar .nav');
  const current = nav?.querySelector('[aria-current="page"]');
  if (current) {
    const box = nav.getBoundingClientRect();
    const shadeTop = nav.scrollTop > 0 ? 32 : 0;
    const shadeBottom = nav.scrollTop + nav.clientHeight < nav.scrollHeight - 1 ? 32 : 0;
    const label = current.closest('.nav-group')?.querySelector('.nav-group__label');
    for (const el of [current, label].filter(Boolean)) {
      const r = el.getBoundingClientRect();
      if (r.top < box.top + shadeTop - 1 || r.bottom > box.bottom - shadeBottom + 1) problems.push(`sidebar hides ${el.innerText}`);
    }
  }
  // A box that scrolls sideways can be scrolled by keys: it or something in it takes the focus.
  for (const el of document.querySelectorAll('.content *')) {
    const s = getComputedStyle(el);
    if (!['auto', 'scroll'].includes(s.overflowX) || el.scrollWidth <= el.clientWidth + 1) continue;
    if (!el.matches('[tabindex="0"]') && !el.querySelector('a[href], button, input, select, textarea, [tabindex="0"]')) {
      problems.push(`scrolls sideways out of the keys' reach: ${text(el)}`);
    }
  }

  // The account box is whole at the foot of the sidebar, however long the navigation is.
  const [sidebar, account] = ['.sidebar', '.account-box'].map((s) => document.querySelector(s)?.getBoundingClientRect());
  if (account && (account.bottom > sidebar.bottom + 1 || account.top < sidebar.top)) problems.push('account box cut');
  // Selects are drawn by the design: the window's engine would draw a toolkit combo box.
  for (const select of document.querySelectorAll('select')) {
    if (getComputedStyle(select).appearance !== 'none') problems.push(`select drawn by the toolkit: ${select.name || select.ariaLabel}`);
  }
  // A person's name in a roster keeps its whole text.
  for (const name of document.querySelectorAll('.vm-adminboard__label')) {
    if (name.scrollWidth > name.clientWidth + 1 || name.scrollHeight > name.clientHeight + 1) problems.push(`name cut: ${name.innerText}`);
  }

  // A navigation label without spaces (Chinese, Japanese) would break inside a word: one line.
  for (const label of document.querySelectorAll('.sidebar .nav-item > span:not(.nav-badge)')) {
    const range = document.createRange();
    range.selectNodeContents(label);
    const lines = new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
    if (!label.innerText.includes(' ') && lines > 1) problems.push(`nav label breaks: ${label.innerText}`);
  }

  // A short label in a language written without spaces (Chinese, Japanese) breaks between words
  // only ("スクリーン/ショット", never "スクリーンショッ/ト").
  if (/^(ja|zh)/.test(document.documentElement.lang)) {
    const words = new Intl.Segmenter(document.documentElement.lang, { granularity: 'word' });
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const label = node.textContent;
      if (!label.trim() || label.length > 24 || /\s/.test(label.trim()) || node.parentElement.closest('[hidden], .visually-hidden')) continue;
      const ends = new Set([...words.segment(label)].map((w) => w.index));
      const range = document.createRange();
      let lineTop = null;
      for (let i = 0; i < label.length; i++) {
        range.setStart(node, i);
        range.setEnd(node, i + 1);
        const box = [...range.getClientRects()].find((r) => r.width > 0);
        if (!box) continue;
        if (lineTop !== null && box.top > lineTop + 2 && !ends.has(i)) {
          problems.push(`breaks inside a word: ${label.slice(0, i)}/${label.slice(i)}`);
          break;
        }
        lineTop = box.top;
      }
    }
  }

  // A token's text stays on one line.
  const tokens = document.querySelectorAll(
    '.content :is(td.num, th, .vemto-btn, .vm-task-actions button, .vm-adminboard__actions button, .vemto-badge, .pill)',
  );
  for (const el of tokens) {
    if (!el.innerText.trim() || el.closest('[hidden]')) continue;
    const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (!node.textContent.trim()) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      const rects = [...range.getClientRects()].filter((r) => r.width > 0);
      if (rects.length < 2) continue;
      const tops = rects.map((r) => r.top);
      if (Math.max(...tops) - Math.min(...tops) > Math.min(...rects.map((r) => r.height)) / 2) {
        problems.push(`wrapped: ${node.textContent.trim()}`);
        break;
      }
    }
  }

  // A column's cells line up with its heading: at its right edge under a right-aligned heading,
  // in its middle under a centred one, at its left edge under a left-aligned one.
  for (const table of document.querySelectorAll('.content table')) {
    const heads = [...(table.tHead?.rows[0]?.cells ?? [])];
    for (const row of table.tBodies[0]?.rows ?? []) {
      if (row.cells.length !== heads.length) continue;
      heads.forEach((th, i) => {
        const td = row.cells[i];
        // What shows: each text, or the pill, badge or avatar that draws a box around it.
        const inner = [];
        const walker = document.createTreeWalker(td, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          let drawn = null;
          for (let el = node.parentElement; el && el !== td && !drawn; el = el.parentElement) {
            const s = getComputedStyle(el);
            if (s.backgroundColor !== 'rgba(0, 0, 0, 0)' || parseFloat(s.borderLeftWidth) > 0) drawn = el;
          }
          const range = document.createRange();
          range.selectNodeContents(node);
          inner.push(...(drawn ? [drawn.getBoundingClientRect()] : [...range.getClientRects()]).filter((r) => r.width > 0));
        }
        // A heading heard only (the actions column) has nothing to line up with.
        const shown = th.cloneNode(true);
        for (const heard of shown.querySelectorAll('.visually-hidden')) heard.remove();
        if (!shown.textContent.trim() || inner.length === 0) return;
        const box = td.getBoundingClientRect();
        const pad = getComputedStyle(td);
        const [start, end] = [box.left + parseFloat(pad.paddingLeft), box.right - parseFloat(pad.paddingRight)];
        const [left, right] = [Math.min(...inner.map((r) => r.left)), Math.max(...inner.map((r) => r.right))];
        const align = getComputedStyle(th).textAlign;
        const gap = ['right', 'end'].includes(align) ? end - right : align === 'center' ? (left + right - start - end) / 2 : left - start;
        if (Math.abs(gap) > 2) problems.push(`column ${th.innerText.trim()} off by ${Math.round(gap)} px: ${td.innerText.trim().slice(0, 20)}`);
      });
    }
  }

  // A table fits the box that holds it: its columns give way (the row's actions stack) before
  // the box has to scroll sideways, where the last column would be cut with no hint.
  for (const table of document.querySelectorAll('.content table')) {
    const holder = table.parentElement;
    const over = holder.scrollWidth - holder.clientWidth;
    if (over > 1) problems.push(`table wider than its box by ${over} px: ${text(table.tHead ?? table)}`);
  }

  // Nothing outside its box, unless a scrolling or clipping box in between holds it.
  const clippedBelow = (el, box) => {
    for (let p = el.parentElement; p && p !== box; p = p.parentElement) {
      const s = getComputedStyle(p);
      if (s.overflowX !== 'visible' || s.overflowY !== 'visible') return true;
    }
    return false;
  };
  for (const box of document.querySelectorAll('.content :is(.vemto-stat, .card, .vemto-card, .vm-byapp__row)')) {
    const outer = box.getBoundingClientRect();
    const scrollsSideways = ['auto', 'scroll'].includes(getComputedStyle(box).overflowX);
    for (const el of box.querySelectorAll('*')) {
      if (el.closest('svg') !== el && el.closest('svg')) continue;
      const r = el.getBoundingClientRect();
      if (r.width === 0 || r.height === 0 || clippedBelow(el, box)) continue;
      const s = getComputedStyle(el);
      if (s.visibility === 'hidden' || s.position === 'fixed' || el.closest('.vemto-tip__bubble, .visually-hidden')) continue;
      const sideways = !scrollsSideways && (r.left < outer.left - 1 || r.right > outer.right + 1);
      if (sideways || r.bottom > outer.bottom + 1) {
        problems.push(`outside ${box.className.split(' ')[0]}: ${text(el)}`);
        break;
      }
    }
  }
  return problems;
}

// The language menu is a listbox the keys drive; the focus comes back to its button.
async function pickLanguage(h, code) {
  const index = LANGUAGES.indexOf(code);
  await h.page.locator('.header .lang-trigger').focus();
  await h.page.keyboard.press('ArrowDown');
  await h.page.keyboard.press(index < 5 ? 'Home' : 'End');
  for (let i = 0; i < Math.abs(index < 5 ? index : LANGUAGES.length - 1 - index); i++) {
    await h.page.keyboard.press(index < 5 ? 'ArrowDown' : 'ArrowUp');
  }
  await h.page.keyboard.press('Enter');
  await h.page.locator(`.header .lang-label:text-is("${code.toUpperCase()}")`).waitFor();
  const focused = await h.page.evaluate(() => {
    const style = getComputedStyle(document.activeElement);
    return { name: document.activeElement.className, ring: `${style.outlineStyle} ${style.outlineWidth}` };
  });
  assert.deepEqual(focused, { name: 'lang-trigger', ring: 'solid 2px' });
}

// Opens each screen by its navigation id and checks it in every language.
async function sweep(h, screens, settle) {
  const problems = [];
  for (const code of LANGUAGES) {
    await pickLanguage(h, code);
    for (const screen of screens) {
      await h.page.locator(`.nav-item[data-nav="${screen}"]`).click();
      await settle(screen);
      // The page as drawn: the title bar fits its title once a frame has laid the items out.
      await h.page.evaluate(() => new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn))));
      for (const p of await h.page.evaluate(layoutProblems)) problems.push(`${code} ${screen}: ${p}`);
      if (PICTURED.has(code)) await h.screenshot(`small-${screen.toLowerCase()}-${code}`);
    }
  }
  return problems;
}

test('SmallWindow.PersonalScreensFitInEveryLanguage', { timeout }, () =>
  withApp(
    personalAt(17, 20, {
      probes: { screen_capture_allowed: false },
      seed: {
        capture: null,
        activity: [
          activity(at(8, 10), 'Google Chrome', 3480),
          activity(at(9, 10), 'Visual Studio Code', 2400),
          activity(at(12, 0), 'gnome-terminal-server', 1200),
          activity(at(9, 0, 0, -1), 'Google Chrome', 10_800),
        ],
        keystrokes: [{ ts_bucket: at(8, 30), count: 1500 }],
        visits: [{ ts: at(9, 0), url: 'https://www.example.com/a', page_title: 'A', browser: 'Chrome', duration_s: 3480 }],
        screenshots: [shot(at(9, 0)), shot(at(10, 0)), shot(at(9, 0, 0, -1))],
      },
    }),
    async (h) => {
      await h.page.setViewportSize({ width: 880, height: 600 });
      const problems = await sweep(h, ['Dashboard', 'Activity', 'Screenshots', 'Browser', 'Permissions', 'Settings', 'WhatsNew'], async (screen) => {
        const ready = { Dashboard: '.vm-byapp', Activity: '.vm-act', Screenshots: '.vm-shot', Browser: '.vm-tbl', Permissions: '.vm-perm', Settings: '.vm-set', WhatsNew: '.vm-whatsnew' };
        await h.page.locator(ready[screen]).first().waitFor();
      });
      assert.deepEqual(problems, []);

      // With the interface in Russian: a whole application name where the row has room for it,
      // and the Permissions button of the capture-denied view apart from the grid below it.
      await h.page.locator('.nav-item[data-nav="Dashboard"]').click();
      assert.match(await h.page.locator('.vemto-stat').first().innerText(), /к вчерашнему дню/);
      const name = h.page.locator('.vm-byapp__name > span:last-child').first();
      assert.equal(await name.innerText(), 'Google Chrome');
      assert.ok(await name.evaluate((el) => el.scrollWidth <= el.clientWidth), 'the name is whole');
      await h.page.locator('.nav-item[data-nav="Screenshots"]').click();
      await h.page.locator('.vm-shot').first().waitFor();
      // The capture-denied view's button comes with the permission's answer, after the grid.
      await h.page.locator('.vm-shots > .vemto-btn--secondary').waitFor();
      await h.page.locator('.vm-shots-grid').waitFor();
      const gap = await h.page.evaluate(
        () =>
          document.querySelector('.vm-shots-grid').getBoundingClientRect().top -
          document.querySelector('.vm-shots > .vemto-btn--secondary').getBoundingClientRect().bottom,
      );
      assert.ok(gap >= 12, `gap ${gap}`);
    },
  ),
);

test('SmallWindow.WorkAndAdminScreensFitInEveryLanguage', { timeout }, () => {
  const admin = new AdminModel();
  const day = 86_400;
  const nowS = Math.floor(Date.now() / 1000);
  // Thirty characters: the header's switcher and its menu must still fit.
  admin.addBusiness('Northwind Renewable Energy Co.', {
    id: BIZ,
    roster: [
      { display_name: 'Ann Lee', email: 'ann@acme.test', last_seen: nowS - 1128 * day, active_today_s: 5400, focus_pct_today: 72 },
      { display_name: 'Bob Stone', username: 'bob_stone', last_seen: nowS - 120, active_today_s: 12_345, screenshots_today: 3 },
      // The signed-in owner, with the "You" badge beside a name long enough to be cut.
      { id: USER_ID, display_name: 'Marie-Christine Lefebvre-Dupont', email: 'marie-christine@acme.test', role: 'owner', last_seen: nowS - 30 },
    ],
  });
  admin.addTeam(BIZ, 'Design');
  admin.addBusiness('Acme Consulting');
  const work = new WorkModel({ businessId: BIZ, role: 'admin' });
  work.ctx.billing = { business_name: 'Acme Consulting', currency: 'EUR', rate_cents: 6000, rate_currency: 'EUR', my_details: 'Me\nSomewhere 1' };
  const homepage = work.task('Homepage redesign', { logged_s: 5400 });
  const today = new Date().toISOString().slice(0, 10);
  work.entries.push({ id: 'e-1', day: today, task_id: homepage.id, task_title: homepage.title, duration_s: 5400, source: 'timer', invoice_id: null, note: '' });
  work.invoices.push({ id: 'i-1', number: 'INV-0001', period_from: '2026-11-01', period_to: '2026-11-30', due_date: '2026-12-14', issue_date: '2026-12-01', total_cents: 120_000, currency: 'EUR', status: 'sent', paid_at: null, lines: [{ description: 'Homepage redesign', seconds: 72_000, rate_cents: 6000, amount_cents: 120_000 }], subtotal_cents: 111_628, tax_bp: 750, tax_cents: 8372, notes: '', user_name: 'Me', user_login: 'me', user_details: 'Me\nSomewhere 1' });
  const billing = new BillingModel();
  Object.assign(billing.business(BIZ), {
    currency: 'EUR',
    members: [{ id: 'ann', name: 'Ann Lee', login: 'ann@acme.test', role: 'employee' }],
    projects: [{ id: 'web', name: 'Website', billable: true, rate_cents: 9000, rate_overrides_members: false, archived: false, restricted: false, member_ids: [] }],
    tasks: [{ id: 't1', title: 'Homepage', project_id: 'web', assignee_id: 'ann', logged_s: 3900, status: 'open' }],
    rates: [{ id: 'r1', user_id: 'ann', rate_cents: 4550, currency: 'EUR', effective_from: '2026-01-01' }],
  });
  return withApp(
    {
      settings: done,
      session: { business_id: BIZ, workspaces: [{ id: BIZ, name: 'Northwind Renewable Energy Co.', kind: 'team', role: 'admin' }] },
      prepare: async (h) => {
        await h.service.json('GET', '/v1/policy', 200, { managed: true, kind: 'team', screenshot_interval_s: 300 });
        await admin.install(h.service);
        await work.install(h.service);
        await billing.install(h.service);
      },
    },
    async (h) => {
      await h.page.setViewportSize({ width: 880, height: 600 });
      // A running task shows in the title bar of every screen but Tasks.
      await h.page.locator('.nav-item[data-nav="Tasks"]').click();
      await pickAndStart(h, 'Homepage redesign');
      await h.page.locator('.vm-timer.is-running').waitFor();
      const ready = {
        Tasks: '.vm-timer',
        Invoices: 'tr[data-invoice]',
        TeamOverview: '.vm-adminboard__table tbody tr',
        Members: '.vm-adminboard__table tbody tr',
        Teams: '.vm-teams tbody tr',
        BillingProjects: '.vm-billing tbody tr',
        BillingTasks: '.vm-billing tbody tr',
        BillingRates: '.vm-billing tbody tr',
      };
      const problems = await sweep(h, Object.keys(ready), async (screen) => {
        await h.page.locator(ready[screen]).first().waitFor();
        // The pictures show the roster's names, below the tiles.
        if (screen === 'TeamOverview') await h.page.locator('.vm-adminboard__table').scrollIntoViewIfNeeded();
      });

      // The invoice as printed, with its tax rate in the language's own decimal sign.
      await h.page.locator('.nav-item[data-nav="Invoices"]').click();
      await h.page.locator('tr[data-invoice] button').first().click();
      await h.page.locator('.vm-invoice__totals').waitFor();
      assert.equal(await h.page.locator('.vm-invoice__totals .row').nth(1).locator('span').first().innerText(), 'Налог (7,5%)');
      const boxes = await h.page.evaluate(() => {
        const box = (s) => document.querySelector(s).getBoundingClientRect();
        return { card: box('.vm-invoice'), totals: box('.vm-invoice__totals'), head: box('.vm-invoice__head'), table: box('.vm-invoice table') };
      });
      assert.ok(boxes.totals.width < boxes.card.width / 2, 'the totals sit at the right, not across the card');
      assert.ok(Math.abs(boxes.card.right - 25 - boxes.totals.right) < 2, 'the totals end at the card padding');
      assert.ok(boxes.table.top - boxes.head.bottom >= 16, 'space between the addresses and the lines');
      await h.screenshot('small-invoice-view-ru');

      // The switcher's menu opens inside the main column with every name whole, in the
      // languages whose header controls are widest.
      await h.page.locator('.nav-item[data-nav="TeamOverview"]').click();
      for (const code of ['ru', 'fr', 'en']) {
        if (code !== 'ru') await pickLanguage(h, code);
        await h.page.locator('.vm-adshell__btn').click();
        const menu = await h.page.evaluate(() => {
          const area = document.querySelector('.main').getBoundingClientRect();
          const box = document.querySelector('.vm-adshell__menu').getBoundingClientRect();
          const cut = [...document.querySelectorAll('.vm-adshell__menu .vm-adshell__name')].filter((n) => n.scrollWidth > n.clientWidth);
          return { inside: box.left >= area.left && box.right <= area.right && box.bottom <= innerHeight, cut: cut.map((n) => n.innerText) };
        });
        assert.deepEqual(menu, { inside: true, cut: [] }, code);
        await h.screenshot(`small-switcher-menu-${code}`);
        await h.page.keyboard.press('Escape');
      }
      // The owner's sidebar at the common window sizes: its account box is whole.
      for (const [width, height] of [[1040, 720], [1280, 800]]) {
        await h.page.setViewportSize({ width, height });
        const cut = await h.page.evaluate(() => {
          const [sidebar, account] = ['.sidebar', '.account-box'].map((s) => document.querySelector(s).getBoundingClientRect());
          return account.bottom > sidebar.bottom + 1;
        });
        assert.equal(cut, false, `${width} × ${height}`);
      }
      await h.screenshot('sidebar-owner-1280');
      assert.deepEqual(problems, []);
    },
  );
});

// A stat's value breaks between words only; a word wider than its tile ends with an ellipsis.
test('SmallWindow.TheTopAppTileBreaksBetweenWords', { timeout }, () =>
  withApp(
    personalAt(17, 20, {
      seed: {
        capture: null,
        activity: [activity(at(9, 0), 'VemtoTracking', 5400), activity(at(11, 0), 'Visual Studio Code Insiders', 600)],
      },
    }),
    async (h) => {
      await h.page.setViewportSize({ width: 880, height: 600 });
      const tile = h.page.locator('.vemto-stat', { hasText: 'Top app' }).locator('.vemto-stat__value');
      await h.page.locator('.vm-byapp').first().waitFor();
      await tile.filter({ hasText: 'VemtoTracking' }).waitFor();
      const split = () =>
        tile.evaluate((el) => {
          const broken = [];
          const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
          for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            for (const match of node.textContent.matchAll(/\S+/g)) {
              const range = document.createRange();
              range.setStart(node, match.index);
              range.setEnd(node, match.index + match[0].length);
              const tops = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
              if (tops.size > 1) broken.push(match[0]);
            }
          }
          return broken;
        });
      assert.deepEqual(await split(), []);
      await h.screenshot('small-top-app');
      await pickLanguage(h, 'ja');
      await h.screenshot('small-top-app-ja');
    },
  ),
);

// A failure as long as the service may send: the dialog stays inside the window with its head and
// foot, its body scrolls, and Tab reaches every control in view.
const LONG_REFUSAL =
  'The task could not be updated because the project it belongs to was changed by another owner while this ' +
  'dialog was open; the assignee list, the rates and the access rules of that project were replaced and the ' +
  'request refers to values that no longer exist (project web, assignee ann, revision 41 of 43).';

test('SmallWindow.ADialogWithALongFailureFitsAndScrollsByKeys', { timeout }, () =>
  withBilling(
    (b) => {
      b.members = [member('ann', 'Ann Lee')];
      b.projects = [project('web', 'Website')];
      b.tasks = [{ id: 't1', title: 'Homepage', project_id: 'web', assignee_id: 'ann', logged_s: 0, status: 'open' }];
    },
    async (h, model) => {
      await h.page.setViewportSize({ width: 880, height: 600 });
      await openBilling(h, 'Tasks & time');
      for (const code of ['en', 'ja']) {
        if (code !== 'en') await pickLanguage(h, code);
        await h.page.locator('tbody tr').first().locator('button').last().click();
        const dialog = h.page.locator('.vemto-dlg');
        await dialog.waitFor();
        model.fail('PUT', 'tasks/t1', { status: 409, json: { error: LONG_REFUSAL } });
        await h.page.keyboard.press('Enter');
        await dialog.locator('.failure-notice').waitFor();
        const shown = () =>
          h.page.evaluate(() => {
            const box = document.querySelector('.vemto-dlg').getBoundingClientRect();
            const body = document.querySelector('.vemto-dlg__body');
            const view = body.getBoundingClientRect();
            const focused = document.activeElement.getBoundingClientRect();
            const inBody = body.contains(document.activeElement);
            return {
              inWindow: box.top >= 0 && box.bottom <= innerHeight && box.left >= 0 && box.right <= innerWidth,
              scrolls: body.scrollHeight > body.clientHeight,
              focusInView: !inBody || (focused.top >= view.top - 1 && focused.bottom <= view.bottom + 1),
              focus: document.activeElement.className || document.activeElement.tagName,
            };
          });
        assert.deepEqual(await shown(), { inWindow: true, scrolls: true, focusInView: true, focus: 'auth-err failure-notice' }, code);
        await h.screenshot(`small-dialog-long-failure-${code}`);
        // Every control in turn, in view as it takes the focus, round to the notice's first field.
        const stops = [];
        for (let i = 0; i < 8; i++) {
          await h.page.keyboard.press('Tab');
          const now = await shown();
          assert.ok(now.inWindow && now.focusInView, `${code}: Tab ${i + 1} to ${now.focus} is out of view`);
          stops.push(now.focus);
        }
        assert.ok(stops.includes('vemto-btn vemto-btn--primary'), stops.join());
        await h.screenshot(`small-dialog-long-failure-scrolled-${code}`);
        await h.page.keyboard.press('Escape');
        await dialog.waitFor({ state: 'detached' });
      }
    },
  ),
);

// A setting that was not saved is said in a band of its own under the screen: it covers no card,
// and the switch that failed keeps the focus in view.
test('SmallWindow.ASettingNotSavedHasAPlaceOfItsOwn', { timeout }, () =>
  withApp({ settings: { local_only: true, ...done } }, async (h) => {
    await h.page.setViewportSize({ width: 880, height: 600 });
    await h.page.locator('.nav-item[data-nav="Settings"]').click();
    await h.page.locator('.vm-set input[role="switch"]').first().waitFor();
    h.profile.blockFile('settings.json');
    for (const code of ['en', 'ja']) {
      if (code !== 'en') await pickLanguage(h, code);
      await h.page.locator('.nav-item[data-nav="Settings"]').click();
      // The last switch, scrolled to the foot of the area: the band must not push it out of sight.
      const toggle = h.page.locator('.vm-set input[role="switch"]').last();
      await toggle.evaluate((input) => {
        const content = document.querySelector('.content');
        content.scrollTop += input.closest('label').getBoundingClientRect().bottom - (content.getBoundingClientRect().bottom - 8);
      });
      await toggle.focus({ preventScroll: true });
      await h.page.keyboard.press('Space');
      const notice = h.page.locator('.vm-set__failure');
      await notice.waitFor();
      const place = await h.page.evaluate(() => {
        const [notice, content] = ['.vm-set__failure', '.content'].map((s) => document.querySelector(s).getBoundingClientRect());
        const focused = document.activeElement.closest('label').getBoundingClientRect();
        return {
          apart: notice.top >= content.bottom,
          inWindow: notice.bottom <= innerHeight,
          focusOnSwitch: document.activeElement.getAttribute('role'),
          switchInView: focused.top >= content.top && focused.bottom <= content.bottom,
        };
      });
      assert.deepEqual(place, { apart: true, inWindow: true, focusOnSwitch: 'switch', switchInView: true }, code);
      await h.screenshot(`small-settings-not-saved-${code}`);
    }
  }),
);
