// The setup frame's language menu, and the setup screens in every language at the smallest window.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { withApp } from './support/harness.mjs';
import { text, waitForSettings } from './setup_support.mjs';

test('Setup.LanguageMenuClosesOnEscapeAndOutsideAndTellsTheProcess', () =>
  withApp({}, async (h) => {
    const trigger = h.page.locator('.welcome-lang .lang-trigger');
    await trigger.focus();
    await h.page.keyboard.press('Enter');
    await h.page.locator('.lang-menu').waitFor();
    await h.page.keyboard.press('Escape');
    await h.page.locator('.lang-menu').waitFor({ state: 'detached' });
    await trigger.click();
    await h.page.mouse.click(20, 400);
    await h.page.locator('.lang-menu').waitFor({ state: 'detached' });
    await trigger.click();
    await h.page.locator('.lang-opt', { hasText: 'Русский' }).click();
    await h.page.locator('.lang-label', { hasText: 'RU' }).waitFor();
    await waitForSettings(h, (s) => s.locale === 'ru');
    await h.screenshot('setup-welcome-ru');
  }));

test('Setup.ScreensFitTheSmallestWindowInEveryLanguage', () =>
  withApp({ settings: { local_only: true } }, async (h) => {
    await h.page.setViewportSize({ width: 880, height: 600 });
    await h.page.locator('.onboarding-screen').waitFor();
    const languages = 9;
    for (let i = 0; i < languages; i++) {
      await h.page.locator('.welcome-lang .lang-trigger').click();
      await h.page.locator('.lang-opt').nth(i).click();
      for (let step = 0; step < 3; step++) {
        // Nothing sticks out sideways and every button shows its whole label inside the window.
        const problems = await h.page.evaluate(() => {
          const out = [];
          if (document.scrollingElement.scrollWidth > innerWidth) out.push('page scrolls sideways');
          for (const b of document.querySelectorAll('.login button')) {
            const r = b.getBoundingClientRect();
            if (b.scrollWidth > b.clientWidth + 1) out.push(`cut: ${b.innerText}`);
            if (b.closest('.capture-foot') && (r.bottom > innerHeight || r.right > innerWidth)) out.push(`outside: ${b.innerText}`);
          }
          return out;
        });
        assert.deepEqual(problems, [], `language ${i}, step ${step + 1}`);
        if (step < 2) await h.page.locator('.capture-next').click();
      }
      if (i === 7) await h.screenshot('setup-onboarding-permissions-small-long-text');
      await h.page.locator('.onb-back').click();
      await h.page.locator('.onb-back').click();
    }
  }));
