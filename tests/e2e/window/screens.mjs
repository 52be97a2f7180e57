import assert from 'node:assert/strict';
import { WorkModel } from '../support/work_model.mjs';

// One line per screen group for the smoke test of the real window: how its profile is prepared
// (settings, a signed-in session, rows to seed), a selector that matches once the group's screen shows, and
// optional steps (a script to run, then the selector to wait for).
const personalDone = { local_only: true, onboarding_completed: true, capture_consent_version: 1, consented: true };
const click = (selector) => `document.querySelector(${JSON.stringify(selector)}).click();`;

// A team member on Tasks: start the first task, see the header clock tick elsewhere, stop it.
const TEAM = '3c9b1f0e-8a7d-4e6c-9b5a-1d2e3f4a5b71';
const pickFirstTask = `const s = document.querySelector('.vm-timer select');
  s.value = s.options[1].value;
  s.dispatchEvent(new Event('change', { bubbles: true }));`;
const waitForTick = `const clock = document.querySelector('.header-task-timer__elapsed');
  const first = clock.textContent;
  await new Promise((resolve) => {
    const poll = setInterval(() => {
      if (clock.textContent !== first) resolve(clearInterval(poll));
    }, 100);
  });
  document.body.dataset.ticked = 'yes';`;
const tasksLine = {
  name: 'tasks',
  settings: { onboarding_completed: true, capture_consent_version: 1, consented: true },
  session: { business_id: TEAM, workspaces: [{ id: TEAM, name: 'Acme', kind: 'team', role: 'employee' }] },
  prepare: async (service) => {
    const model = new WorkModel({ businessId: TEAM });
    model.task('Homepage');
    await service.json('GET', '/v1/policy', 200, { managed: true, kind: 'team', screenshot_interval_s: 300 });
    await model.install(service);
  },
  ready: '.vm-timer select option:nth-child(2)',
  steps: [
    { run: pickFirstTask, until: '.vm-timer button:not([disabled])' },
    { run: click('.vm-timer button'), until: '.vm-timer.is-running' },
    { run: click('.nav .nav-group > .nav-item:nth-child(2)'), until: '.header-task-timer' },
    { run: waitForTick, until: 'body[data-ticked]' },
    { run: click('.tray-trigger'), until: '.tray-item:nth-child(4)' },
    { run: click('.tray-item:nth-child(4)'), until: '.tray-trigger[aria-label="Status: Timer stopped"]' },
  ],
};
// A member of two workspaces, the current one with a name longer than the sidebar: the web view
// draws a select's text without an ellipsis, so the page draws the name over it, cut with one.
const LONG_NAME = 'Northwind Renewable Energy Cooperative';
const workspaceNameLine = {
  name: 'workspace-name',
  settings: tasksLine.settings,
  session: {
    business_id: TEAM,
    workspaces: [
      { id: TEAM, name: LONG_NAME, kind: 'team', role: 'employee' },
      { id: '3c9b1f0e-8a7d-4e6c-9b5a-1d2e3f4a5b72', name: 'Acme', kind: 'team', role: 'employee' },
    ],
  },
  prepare: tasksLine.prepare,
  ready: '.account-workspace select',
  check: async (app) => {
    const drawn = await app.evaluate(`
      const shown = document.querySelector('.account-workspace .vemto-input__shown');
      const select = document.querySelector('.account-workspace select');
      if (!shown) return 'no name drawn over the select';
      return [shown.textContent, getComputedStyle(shown).textOverflow, shown.scrollWidth > shown.clientWidth,
        getComputedStyle(select).color, shown.getBoundingClientRect().right < select.getBoundingClientRect().right - 16];`);
    assert.deepEqual(drawn, [LONG_NAME, 'ellipsis', true, 'rgba(0, 0, 0, 0)', true]);
  },
};
const openNav = (label) =>
  `[...document.querySelectorAll('.nav-item')].find((b) => b.textContent === ${JSON.stringify(label)}).click();`;

// A little of everything recorded in the last minutes, so the personal screens show data.
function recentRows() {
  const now = Math.floor(Date.now() / 1000);
  return {
    capture: null,
    activity: [
      { ts: now - 300, app_name: 'Code', window_title: 'Code', pid: 1, duration_s: 120 },
      { ts: now - 150, app_name: 'Firefox', window_title: 'Firefox', pid: 2, duration_s: 60 },
    ],
    keystrokes: [{ ts_bucket: now - 60, count: 420 }],
    visits: [{ ts: now - 90, url: 'https://www.example.com/', page_title: 'Example', browser: 'Chrome', duration_s: 80 }],
    screenshots: [{ ts: now - 30, width: 320, height: 200, display_id: 0, rgb: [80, 110, 200] }],
  };
}

const personalScreen = (name, label, ready) => ({
  name,
  settings: personalDone,
  seed: recentRows,
  ready: label ? '.app .nav-item' : ready,
  steps: label ? [{ run: openNav(label), until: ready }] : [],
});

// The Top app tile with a one-word name wider than the tile: the web view draws no ellipsis inside
// a line clamp, so the value is no clamp but two lines high, and each word a box that ends with one.
const LONG_APP = 'com.halvoric.vemtotracking-desktop';
const topAppNameLine = {
  name: 'top-app-name',
  settings: personalDone,
  seed: () => {
    const rows = recentRows();
    rows.activity.push({ ts: rows.activity[0].ts - 1200, app_name: LONG_APP, window_title: 'Main', pid: 3, duration_s: 900 });
    return rows;
  },
  ready: '.vemto-stat .cut-words',
  check: async (app) => {
    const drawn = await app.evaluate(`
      const tile = [...document.querySelectorAll('.vemto-stat')].find((t) => t.querySelector('.cut-words'));
      const words = [...tile.querySelectorAll('.cut-words__word')];
      const inner = tile.getBoundingClientRect().right - parseFloat(getComputedStyle(tile).paddingRight);
      const value = tile.querySelector('.vemto-stat__value');
      if (getComputedStyle(value).display !== 'block') return 'the value is a ' + getComputedStyle(value).display;
      return words.map((w) => {
        const s = getComputedStyle(w);
        return [w.textContent, s.textOverflow, s.whiteSpace, s.overflowX, w.scrollWidth > w.clientWidth, w.getBoundingClientRect().right <= inner + 0.5];
      });`);
    assert.deepEqual(drawn, [[LONG_APP, 'ellipsis', 'nowrap', 'hidden', true, true]]);
  },
};

export const SMOKE_SCREENS = [
  { name: 'shell', settings: personalDone, ready: '.app .nav-item' },
  personalScreen('dashboard', null, '.vm-byapp__row'),
  topAppNameLine,
  personalScreen('activity', 'Activity', '.vm-act-bar'),
  personalScreen('screenshots', 'Screenshots', '.vm-shot img'),
  personalScreen('browser', 'Browser', '.vm-tbl tbody tr'),
  {
    name: 'settings',
    settings: personalDone,
    ready: '.app .nav-item',
    steps: [{ run: click('.nav-group--app .nav-item:last-child'), until: '[data-app-version="1.7.22"]' }],
  },
  {
    name: 'setup',
    ready: '.persona-card.focal',
    steps: [
      { run: click('.persona-card.focal'), until: '.capture-pips > .on:nth-child(1)' },
      { run: click('.capture-next'), until: '.capture-pips > .on:nth-child(2)' },
      { run: click('.capture-next'), until: '.capture-pips > .on:nth-child(3)' },
      { run: click('.capture-next'), until: '.app .nav-item' },
    ],
  },
  tasksLine,
  workspaceNameLine,
];

// What the benchmarks open: the first screen a user who finished setting up sees.
export const FIRST_SCREEN = SMOKE_SCREENS[0];
