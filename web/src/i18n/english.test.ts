import { describe, expect, it } from 'vitest';
import { createI18n } from './createI18n';

// The English table as the screens meet it: plural forms, units and unescaped values.
describe('English table', () => {
  localStorage.setItem('locale', 'en');
  const i18n = createI18n();

  it.each([
    ['media:screenshots.captured', { count: 1 }, 'Captured 1 display.'],
    ['media:screenshots.captured', { count: 2 }, 'Captured 2 displays.'],
    ['settings:skipAppsCount', { count: 1 }, '1 app'],
    ['settings:skipAppsCount', { count: 0 }, '0 apps'],
    ['tasks:admin.projects.accessCount', { count: 1 }, '1 person'],
    ['tasks:admin.projects.accessCount', { count: 4 }, '4 people'],
    ['settings:minUnit', { count: 1 }, '1 min'],
    ['settings:daysUnit', { count: 1 }, '1 days'],
    ['screens:teams.confirmDelete', { team: '<R&D>' }, 'Delete <R&D> and its member assignments?'],
    ['media:browser.waitingPort', { port: 8765 }, ' (listening on port 8765)'],
  ])('%s %j', (key, values, text) => {
    expect(i18n.t(key, values)).toBe(text);
  });
});
