// In-app messages against the real binary and the fake service: the decision across versions,
// the fetch spacing and the hourly limit, the display record written by each close, every survey
// field type, and plain-http pictures and links left unused.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { withApp } from './support/harness.mjs';

const HOME = '7b0f5f7e-2c1a-4c7e-9a51-2f3d9d1e0d01';
const EMAIL = 'owner@example.com';
const RECORD_KEY = `vemto.messages:${EMAIL}`;
const done = { onboarding_completed: true, capture_consent_version: 1, consented: true };
const family = { business_id: HOME, workspaces: [{ id: HOME, name: 'Home', kind: 'family', role: 'employee' }] };
const TIMEOUT = { timeout: 150_000 };

const message = (patch = {}) => ({ id: 'm1', kind: 'announcement', title: 'Hello there', body: 'Line one\nline two\n\nNext', repeat_days: 3, ...patch });

function signedIn(prepare) {
  return {
    settings: done,
    session: family,
    clock: true,
    prepare: async (h) => {
      await h.service.json('GET', '/v1/policy', 200, { managed: true, kind: 'family', allow_employee_override: true });
      await prepare?.(h);
      await h.service.json('POST', { prefix: '/v1/messages/' }, 200, {});
    },
  };
}

const fetches = async (h) => (await h.service.requests()).filter((r) => r.method === 'GET' && r.path === '/v1/messages');
const record = (h) => h.page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? 'null'), RECORD_KEY);
const now = (h) => h.page.evaluate(() => Date.now());
const focusWindow = (h) => h.page.evaluate(() => window.dispatchEvent(new Event('focus')));

async function waitForFetches(h, n) {
  for (let i = 0; i < 150; i++) {
    if ((await fetches(h)).length >= n) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.fail(`expected ${n} message fetches, saw ${(await fetches(h)).length}`);
}

async function waitForEvents(h, n) {
  let events = [];
  for (let i = 0; i < 150; i++) {
    events = (await h.service.requests()).filter((r) => r.path.startsWith('/v1/messages/'));
    if (events.length >= n) return events;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return events;
}

test('Messages.FirstStartAndAVersionWithoutNotesGoStraightToMessages', TIMEOUT, () =>
  withApp(
    signedIn((h) => h.service.json('GET', '/v1/messages', 200, { messages: [] })),
    async (h) => {
      await waitForFetches(h, 1);
      assert.equal(await h.page.evaluate(() => localStorage.getItem('vemto.whatsNewSeen')), '1.7.22');
      const [first] = await fetches(h);
      assert.deepEqual(first.query, [['platform', 'linux'], ['version', '1.7.22'], ['locale', 'en']]);
      // An earlier version was seen: 1.7.22 has no notes, so it is stored silently and messages follow.
      await h.page.evaluate(() => localStorage.setItem('vemto.whatsNewSeen', '1.7.10'));
      await h.page.clock.fastForward(31_000);
      await focusWindow(h);
      await waitForFetches(h, 2);
      assert.equal(await h.page.evaluate(() => localStorage.getItem('vemto.whatsNewSeen')), '1.7.22');
      assert.equal(await h.page.locator('.msg-overlay').count(), 0);
    },
  ));

test('Messages.FetchesAreSpacedAndShownMessagesHourlyWithTheRecordOfEachClose', TIMEOUT, () =>
  withApp(
    signedIn((h) => h.service.json('GET', '/v1/messages', 200, { messages: [] }, { once: true })),
    async (h) => {
      await waitForFetches(h, 1);
      await h.service.json('GET', '/v1/messages', 200, { messages: [message(), message({ id: 'm2', title: 'Second one' })] });
      // One focus comes as the process event and as the page's own focus: still one fetch.
      await h.page.clock.fastForward(10_000);
      const from = h.bridge.calls.at(-1).seq;
      await h.app.value('test:window_event', { event: 'focus' });
      await focusWindow(h);
      await h.bridge.waitForCall('refresh_capture_workspaces', { fromSeq: from });
      assert.equal((await fetches(h)).length, 1);

      await h.page.clock.fastForward(21_000);
      await focusWindow(h);
      await h.page.locator('.msg-title', { hasText: 'Hello there' }).waitFor();
      assert.deepEqual(await h.page.locator('.msg-body').allInnerTexts(), ['Line one\nline two', 'Next']);
      const shownAt = await now(h);
      await h.page.getByRole('button', { name: 'Got it' }).click();
      let saved = await record(h);
      assert.ok(Math.abs(saved.lastShownAt - shownAt) < 5_000);
      assert.ok(Math.abs(saved.msgs.m1.nextAt - (shownAt + 3 * 86_400_000)) < 5_000);

      // Within the hour nothing else shows and nothing is fetched.
      await h.page.clock.fastForward(3_000_000);
      await focusWindow(h);
      assert.equal((await fetches(h)).length, 2);
      await h.page.clock.fastForward(700_000);
      await focusWindow(h);
      await h.page.locator('.msg-title', { hasText: 'Second one' }).waitFor();
      await h.page.getByRole('button', { name: 'Remind me later' }).click();
      saved = await record(h);
      assert.ok(Math.abs(saved.msgs.m2.nextAt - ((await now(h)) + 86_400_000)) < 5_000);

      await h.service.json('GET', '/v1/messages', 200, { messages: [message({ id: 'm3', title: 'Third', repeat_days: 'soon' })] });
      await h.page.clock.fastForward(3_700_000);
      await focusWindow(h);
      await h.page.locator('.msg-title', { hasText: 'Third' }).waitFor();
      await h.page.keyboard.press('Escape');
      assert.deepEqual((await record(h)).msgs.m3, { done: true });
      // The close's event goes out after the record is written; wait for it to reach the service.
      const events = await waitForEvents(h, 6);
      assert.deepEqual(
        events.map((r) => [r.path, JSON.parse(r.body).event]),
        [
          ['/v1/messages/m1/events', 'shown'],
          ['/v1/messages/m1/events', 'dismissed'],
          ['/v1/messages/m2/events', 'shown'],
          ['/v1/messages/m2/events', 'later'],
          ['/v1/messages/m3/events', 'shown'],
          ['/v1/messages/m3/events', 'dismissed'],
        ],
      );
    },
  ));

test('Messages.PlainHttpPicturesAndLinksAreIgnored', TIMEOUT, () =>
  withApp(
    signedIn((h) =>
      h.service.json('GET', '/v1/messages', 200, {
        messages: [message({ image: 'http://pictures.example/a.png', cta_url: 'http://example.com/offer', cta_label: 'See the offer' })],
      }),
    ),
    async (h) => {
      await h.page.locator('.msg-title').waitFor();
      assert.equal(await h.page.locator('.msg-image').count(), 0);
      assert.equal(await h.page.getByRole('button', { name: 'See the offer' }).count(), 0);
      await h.page.getByRole('button', { name: 'Got it' }).click();
      assert.deepEqual(h.outsideRequests.filter((u) => u.includes('pictures.example')), []);
      assert.equal(h.bridge.callsOf('plugin:opener|open_url').length, 0);
    },
  ));

test('Messages.EverySurveyFieldTypeAnswers', TIMEOUT, () =>
  withApp(
    signedIn(async (h) => {
      await h.service.json('GET', '/v1/messages', 200, {
        messages: [
          message({
            kind: 'survey',
            title: 'Two minutes?',
            body: 'Help us <i>improve</i>.\nThanks!',
            fields: [
              { id: 'name', label: 'Your role', type: 'text', required: true },
              { id: 'more', label: 'Anything else?\n(optional)', type: 'textarea' },
              { id: 'team', label: 'Team size', type: 'select', options: [{ value: 's', label: 'Small' }, { value: 'l', label: 'Large' }] },
              { id: 'os', label: 'Desktop', type: 'radio', options: [{ value: 'gnome', label: 'GNOME' }, { value: 'kde', label: 'KDE' }] },
              { id: 'use', label: 'Used for', type: 'checkbox', required: true, options: [{ value: 'a', label: 'Billing' }, { value: 'b', label: 'Focus' }] },
              { id: 'stars', label: 'Rating', type: 'rating' },
              { id: 'nps', label: 'Recommend?', type: 'nps', required: true },
              { id: 'odd', label: 'Unknown kind', type: 'slider' },
            ],
          }),
        ],
      });
      await h.service.json('POST', '/v1/messages/m1/response', 500, { error: 'busy' }, { once: true });
    }),
    async (h) => {
      const card = h.page.locator('.msg-card');
      await card.waitFor();
      assert.equal(await card.locator('.msg-body').first().innerText(), 'Help us <i>improve</i>.\nThanks!');
      assert.equal(await card.locator('i').count(), 0);
      await card.getByRole('button', { name: 'Submit' }).click();
      await card.getByRole('alert').filter({ hasText: 'Please answer the required questions.' }).waitFor();

      await card.getByRole('textbox', { name: 'Your role' }).fill('Designer');
      await card.locator('textarea').fill('More\nlines');
      await card.getByRole('combobox').selectOption('l');
      await card.getByRole('radio', { name: 'KDE' }).check();
      await card.getByRole('checkbox', { name: 'Focus' }).check();
      await card.getByRole('checkbox', { name: 'Billing' }).check();
      await card.getByRole('checkbox', { name: 'Focus' }).uncheck();
      await card.getByRole('radiogroup', { name: 'Rating' }).getByRole('radio', { name: '4' }).click();
      await card.getByRole('radiogroup', { name: 'Recommend?' }).getByRole('radio', { name: '0', exact: true }).click();
      assert.equal(await card.locator('.msg-scale').first().locator('.is-on').count(), 4);
      await h.screenshot('message-survey');

      await card.getByRole('button', { name: 'Submit' }).click();
      await card.getByRole('alert').filter({ hasText: "Couldn't send. Please try again." }).waitFor();
      await card.getByRole('button', { name: 'Submit' }).click();
      await card.getByText('Thanks for your feedback!').waitFor();
      const posts = (await h.service.requests()).filter((r) => r.path === '/v1/messages/m1/response');
      const body = JSON.parse(posts.at(-1).body);
      assert.deepEqual(body.answers, { name: 'Designer', more: 'More\nlines', team: 'l', os: 'kde', use: ['a'], stars: 4, nps: 0 });
      assert.deepEqual([body.platform, body.version, body.locale], ['linux', '1.7.22', 'en']);
      await card.getByRole('button', { name: 'Close' }).last().click();
      assert.deepEqual((await record(h)).msgs.m1, { done: true });
    },
  ));
