// What's new and feedback against the real binary and the fake service: the release cards in
// order and language, sending feedback and its failure, replies with the unread badge, and
// personal mode.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { withApp } from './support/harness.mjs';

const HOME = '7b0f5f7e-2c1a-4c7e-9a51-2f3d9d1e0c01';
const done = { onboarding_completed: true, capture_consent_version: 1, consented: true };
const family = { business_id: HOME, workspaces: [{ id: HOME, name: 'Home', kind: 'family', role: 'employee' }] };
const TIMEOUT = { timeout: 120_000 };

async function openWhatsNew(h) {
  await h.page.locator('.app .nav-item').first().waitFor();
  await h.page.getByRole('button', { name: /What's new & feedback/ }).click();
  await h.page.locator('.vm-whatsnew').waitFor();
}

const cardVersions = (h) => h.page.locator('[data-version]').evaluateAll((cards) => cards.map((c) => c.dataset.version));
const feedbackPosts = async (h) => (await h.service.requests()).filter((r) => r.method === 'POST' && r.path === '/v1/feedback');

test('WhatsNew.PersonalModeSendsFeedbackAndListsReleasesNewestFirst', TIMEOUT, () =>
  withApp({ settings: { local_only: true, ...done } }, async (h) => {
    await h.service.json('POST', '/v1/feedback', 500, { error: 'down' }, { once: true });
    await h.service.json('POST', '/v1/feedback', 200, { ok: true });
    await openWhatsNew(h);
    assert.deepEqual(await cardVersions(h), ['1.7.10', '1.7.3', '1.7.1', '1.7.0', '1.6.0', '1.5.1']);
    assert.equal(await h.page.locator('.vm-whatsnew__installed').count(), 0);
    assert.equal(await h.page.locator('input[type=email]').inputValue(), '');
    assert.match(await h.page.locator('[data-version="1.7.0"] li').first().innerText(), /tray/);

    await h.page.getByRole('button', { name: 'Question' }).click();
    await h.page.locator('textarea').fill('  Where is the export?  ');
    await h.page.getByRole('button', { name: 'Send feedback' }).click();
    await h.page.getByRole('alert').filter({ hasText: "Couldn't send. Check your connection and try again." }).waitFor();
    assert.equal(await h.page.locator('textarea').inputValue(), '  Where is the export?  ');
    await h.page.getByRole('button', { name: 'Send feedback' }).click();
    await h.page.getByRole('status').filter({ hasText: 'Thanks — your feedback is on its way to us.' }).waitFor();
    const sent = (await feedbackPosts(h)).at(-1);
    assert.deepEqual(
      (({ kind, message, email, platform, version, locale }) => ({ kind, message, email, platform, version, locale }))(JSON.parse(sent.body)),
      { kind: 'question', message: 'Where is the export?', email: '', platform: 'linux', version: '1.7.22', locale: 'en' },
    );
    assert.equal(h.bridge.callsOf('feedback_mine').length, 0);

    // The headings follow the interface language; Russian has no items of its own and shows English.
    await h.page.locator('.header .lang-trigger').click();
    await h.page.getByRole('option', { name: /Русский/ }).click();
    await h.page.locator('.vm-whatsnew__title', { hasText: 'Что нового' }).waitFor();
    assert.equal(
      await h.page.locator('[data-version="1.7.10"] li').innerText(),
      'Fixed a damaged screenshot being re-sent over and over in the background, wasting battery and data',
    );
    await h.screenshot('whats-new-ru-english-items');
  }));

test('WhatsNew.RepliesShowWithABadgeThatClearsWhenSeen', TIMEOUT, () =>
  withApp(
    {
      settings: done,
      session: family,
      prepare: async (h) => {
        await h.service.json('GET', '/v1/policy', 200, { managed: true, kind: 'family', allow_employee_override: true });
        await h.service.json('GET', '/v1/feedback/mine', 200, {
          unread: 1,
          feedback: [
            {
              id: 'f2',
              kind: 'bug',
              message: 'The timer froze.\nTwice today.',
              created_at: '2026-12-14T09:30:00Z',
              unread: true,
              reply: 'Thanks! Fixed in the next release.\n\n<b>Not bold</b>',
              replied_at: '2026-12-15T16:05:00Z',
            },
            { id: 'f1', kind: 'idea', message: 'Dark mode please', created_at: 'not a date', unread: false },
          ],
        });
        await h.service.json('POST', '/v1/feedback/mine/seen', 200, {});
      },
    },
    async (h) => {
      await h.page.locator('.nav-badge', { hasText: '1' }).waitFor();
      await openWhatsNew(h);
      await h.page.locator('.vm-myfb--new').waitFor();
      await h.bridge.waitForCall('feedback_seen');
      assert.equal(await h.page.locator('.nav-badge').count(), 0);
      assert.equal(await h.page.locator('input[type=email]').inputValue(), 'owner@example.com');
      assert.equal(await h.page.locator('.vm-myfb__reply p').innerText(), 'Thanks! Fixed in the next release.\n\n<b>Not bold</b>');
      assert.equal(await h.page.locator('.vm-myfb__reply b').count(), 0);
      assert.equal(await h.page.locator('.vm-myfb').nth(1).locator('.vm-myfb__time').innerText(), 'not a date');
      assert.match(await h.page.locator('.vm-myfb').nth(1).innerText(), /We haven't replied to this one yet\./);
      await h.page.locator('.vm-myfb--new').scrollIntoViewIfNeeded();
      await h.screenshot('whats-new-reply');
    },
  ));
