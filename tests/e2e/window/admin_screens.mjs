// Smoke lines of the administration screens in the real window: the owner's business lives in
// an AdminModel behind the fake service.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import assert from 'node:assert/strict';
import { AdminModel } from '../support/admin_model.mjs';

const BUSINESS = '2f0c1e5a-6b7d-4c8e-9f10-a1b2c3d4e5f6';
const done = { onboarding_completed: true, capture_consent_version: 1, consented: true };
const session = { business_id: BUSINESS, workspaces: [{ id: BUSINESS, name: 'Acme Studio', kind: 'family', role: 'owner' }] };

// A page script that clicks the first element of `selector` whose text contains `text`.
const clickText = (selector, text) =>
  `[...document.querySelectorAll(${JSON.stringify(selector)})].find((e) => e.textContent.includes(${JSON.stringify(text)})).click();`;
const click = (selector) => `document.querySelector(${JSON.stringify(selector)}).click();`;
// Types into a controlled input as a user would.
const fill = (selector, value) => `{
  const input = document.querySelector(${JSON.stringify(selector)});
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, ${JSON.stringify(value)});
  input.dispatchEvent(new Event('input', { bubbles: true }));
}`;

function model() {
  const m = new AdminModel();
  const now = Math.floor(Date.now() / 1000);
  m.addBusiness('Acme Studio', {
    id: BUSINESS,
    roster: [{ display_name: 'Ann Lee', email: 'ann@example.com', last_seen: now - 60, active_today_s: 5400 }],
  });
  const ann = m.roster(BUSINESS)[0].id;
  m.setReports(ann, { screenshots: Array.from({ length: 6 }, (_, i) => ({ ts: now - 30 - i * 20 })) });
  return m;
}

export const ADMIN_SMOKE_SCREENS = [
  {
    name: 'admin-overview-detail',
    settings: done,
    session,
    prepare: (service) => model().install(service),
    ready: '.nav-group--admin',
    steps: [
      { run: clickText('.nav-group--admin .nav-item', 'Team overview'), until: '.vm-adminboard__table tbody tr' },
      { run: clickText('.vm-adminboard__table tbody tr button', 'View'), until: '.vm-empdetail' },
      { run: clickText('.vm-empdetail__tab', 'Screenshots'), until: '.vm-shot img' },
      { run: click('.vm-shot--clickable'), until: '.vm-lightbox img' },
    ],
    // WebKitGTK draws overlay scroll bars above every layer: the content's bar at the right edge
    // must not show through the lightbox, where the strip is plain dimmed background.
    check: async (app) => {
      const file = await app.screenshot('smoke-admin-overview-detail');
      // The picture holds the frame GTK draws around the page, as wide on every side.
      const [width] = (await promisify(execFile)('identify', ['-format', '%w %h', file])).stdout.split(' ').map(Number);
      const frame = (width - (await app.evaluate('return window.innerWidth;'))) / 2;
      const args = [file, '-crop', `4x480+${1033 + frame}+${140 + frame}`, '+repage', '-format', '%k', 'info:'];
      assert.equal((await promisify(execFile)('convert', args)).stdout, '1');
    },
  },
  {
    name: 'admin-members-copy',
    settings: done,
    session,
    prepare: (service) => model().install(service),
    ready: '.nav-group--admin',
    steps: [
      { run: clickText('.nav-group--admin .nav-item', 'Members'), until: '.vm-members tbody tr' },
      { run: click('.vm-members__add'), until: 'input[name="member_password"]' },
      {
        run: `${fill('input[name="member_name"]', 'Jane Doe')} ${fill('input[name="member_login"]', 'jane_doe')}
              document.querySelector('[role="dialog"] button[type="submit"]').click();`,
        until: '[data-cred="password"]',
      },
      { run: clickText('[role="dialog"] button', 'Copy'), until: '[role="dialog"] [data-copied]' },
    ],
    // The credentials are on the X clipboard, as another application would paste them.
    check: async (app) => {
      const password = await app.evaluate('return document.querySelector(\'[data-cred="password"]\').textContent;');
      const { stdout } = await promisify(execFile)('xclip', ['-o', '-selection', 'clipboard'], { timeout: 10_000 });
      assert.equal(stdout, `jane_doe / ${password}`);
    },
  },
  {
    // Removing a member asks in the app's own dialog, not in WebKit's box: Cancel has the focus.
    name: 'admin-remove-member-confirm',
    settings: done,
    session,
    prepare: (service) => model().install(service),
    ready: '.nav-group--admin',
    steps: [
      { run: clickText('.nav-group--admin .nav-item', 'Team overview'), until: '.vm-adminboard__table tbody tr' },
      { run: clickText('.vm-adminboard__table tbody tr button', 'Edit'), until: '.vemto-dlg' },
      { run: clickText('.vemto-dlg button', 'Remove'), until: '.vm-confirm' },
    ],
    check: async (app) => {
      assert.equal(await app.evaluate("return document.querySelector('.vm-confirm h2').textContent;"), 'Remove Ann Lee?');
      assert.equal(await app.evaluate('return document.activeElement.textContent;'), 'Cancel');
    },
  },
];
