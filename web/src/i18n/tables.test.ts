import { describe, expect, it } from 'vitest';
import { createI18n } from './createI18n';
import { LANGUAGE_CODES } from './languages';
import { SHELL_TEXT_KEYS } from './shellTexts';
import { TRANSLATIONS } from './translations';

function inLanguage(code: string) {
  localStorage.setItem('locale', code);
  return createI18n(TRANSLATIONS);
}

// The real tables as the screens meet them: plural forms, units and unescaped values.
describe('English table', () => {
  const i18n = inLanguage('en');

  it.each([
    ['media:screenshots.captured', { count: 1 }, 'Captured 1 display.'],
    ['media:screenshots.captured', { count: 2 }, 'Captured 2 displays.'],
    ['settings:skipAppsCount', { count: 1 }, '1 app'],
    ['settings:skipAppsCount', { count: 0 }, '0 apps'],
    ['tasks:admin.projects.accessCount', { count: 1 }, '1 person'],
    ['tasks:admin.projects.accessCount', { count: 4 }, '4 people'],
    ['settings:minUnit', { count: 1 }, '1 min'],
    ['settings:daysUnit', { count: 1 }, '1 days'],
    ['tasks:invoice.countSub', { count: 1 }, '1 invoice'],
    ['tasks:invoice.countSub', { count: 2 }, '2 invoices'],
    ['screens:admin.employeeCount', { count: 1 }, '1 employee'],
    ['screens:admin.employeeCount', { count: 0 }, '0 employees'],
    ['tasks:admin.detail.peopleCount', { count: 1 }, '1 person'],
    ['screens:activity.keysTooltip', { count: 1 }, '1 key'],
    ['common:feedback.mine.badge', { count: 2 }, '2 new replies'],
    ['tasks:admin.projects.summary', { count: 1, projects: 1 }, '1 active project'],
    ['tasks:admin.detail.keystrokes', { count: 1, n: 1 }, '1 keystroke'],
    ['common:confirm.deleteTeam.title', { team: '<R&D>' }, 'Delete <R&D>?'],
    ['media:browser.waitingPort', { port: 8765 }, ' (listening on port 8765)'],
  ])('%s %j', (key, values, text) => {
    expect(i18n.t(key, values)).toBe(text);
  });
});

describe('texts the screens quote', () => {
  const i18n = inLanguage('en');

  it.each([
    ['settings:skipAppsDesc', 'No screenshot while these apps are in front. Use names as shown in Time by app, e.g. Zalo.'],
    ['settings:skipAppsPlaceholder', 'App name, e.g. Zalo'],
    ['media:browser.step2Prefix', 'Go to the Chrome Web Store — '],
    ['media:browser.step3', 'Click "Add to Chrome"'],
    ['media:browser.support', 'Supported now: ✓ Chrome  ·  Coming soon: Edge · Firefox · Safari'],
  ])('%s', (key, text) => {
    expect(i18n.t(key)).toBe(text);
  });

  // Linux asks for no input-monitoring permission, and a capture of 0 is never a refused one.
  it.each(LANGUAGE_CODES.map((code) => [code]))('%s names nothing Linux does not have', (code) => {
    const i18n = inLanguage(code);
    const empty = i18n.t('screens:activity.empty');
    const zero = i18n.t('media:screenshots.capturedZero');
    expect(empty).toMatch(new RegExp(i18n.t('settings:countKeystrokes')));
    expect(`${empty} ${zero}`).not.toMatch(/Input Monitoring|Screen Recording|Permissions/);
  });
});

describe('shell texts', () => {
  it('name the taskbar and the system tray, and keep the permissions button', () => {
    const i18n = inLanguage('en');
    const text = (key: string) => i18n.t(key, { ns: 'settings' });
    expect(text(SHELL_TEXT_KEYS.hideDock)).toBe('Hide from taskbar');
    expect(text(SHELL_TEXT_KEYS.hideDockDesc)).toBe('Run VemtoTracking from the system tray only.');
    expect(text(SHELL_TEXT_KEYS.launchMinimizedDesc)).toBe(
      'On a login start, stay in the system tray instead of opening the window.',
    );
    expect(text(SHELL_TEXT_KEYS.permissionsButton)).toBe('Permissions');
  });
});

describe('every language', () => {
  it('has one table per language of the pickers', () => {
    expect(Object.keys(TRANSLATIONS)).toEqual([...LANGUAGE_CODES]);
  });
});

describe('plural forms of the other languages', () => {
  it.each([
    ['ru', 'media:screenshots.captured', 1, 'Снят 1 экран.'],
    ['ru', 'media:screenshots.captured', 3, 'Снято 3 экрана.'],
    ['ru', 'media:screenshots.captured', 5, 'Снято 5 экранов.'],
    ['ru', 'media:screenshots.captured', 21, 'Снят 21 экран.'],
    ['ru', 'tasks:admin.projects.accessCount', 2, '2 человека'],
    ['ru', 'settings:skipAppsCount', 11, '11 приложений'],
    ['fr', 'settings:skipAppsCount', 1, '1 application'],
    ['fr', 'settings:skipAppsCount', 0, '0 application'],
    ['fr', 'media:screenshots.captured', 2, '2 écrans capturés.'],
    ['es', 'tasks:admin.projects.accessCount', 1, '1 persona'],
    ['zh', 'settings:skipAppsCount', 1, '1 个应用'],
    ['ja', 'tasks:admin.projects.accessCount', 1, '1 人'],
    ['ja', 'media:screenshots.captured', 2, '2 台のディスプレイを撮影しました。'],
    ['vi', 'settings:skipAppsCount', 1, '1 ứng dụng'],
    ['id', 'tasks:admin.projects.accessCount', 1, '1 orang'],
    ['uz', 'tasks:admin.projects.accessCount', 1, '1 kishi'],
    ['ru', 'tasks:invoice.countSub', 1, '1 счёт'],
    ['ru', 'tasks:invoice.countSub', 3, '3 счёта'],
    ['ru', 'screens:admin.employeeCount', 12, '12 сотрудников'],
    ['ru', 'common:feedback.mine.badge', 22, '22 новых ответа'],
    ['fr', 'tasks:admin.tasks.openCount', 1, '1 ouverte'],
    ['fr', 'tasks:invoice.countSub', 0, '0 facture'],
    ['fr', 'screens:activity.keysTooltip', 2, '2 frappes'],
    ['es', 'screens:admin.employeeCount', 1, '1 empleado'],
    ['zh', 'tasks:invoice.countSub', 1, '1 张发票'],
    ['ja', 'screens:admin.employeeCount', 1, '従業員 1 人'],
  ])('%s %s with count %d', (code, key, count, text) => {
    expect(inLanguage(code).t(key, { count })).toBe(text);
  });

  // Texts with a count but one form only read right for one person as for several.
  it.each([
    ['fr', 1, 'Personnes avec un tarif : 1 sur 3'],
    ['es', 1, 'Personas con tarifa: 1 de 3'],
    ['ru', 1, 'Ставка есть у 1 из 3'],
    ['en', 2, '2 of 3 people have a rate'],
  ])('%s rates summary with count %d', (code, count, text) => {
    expect(inLanguage(code).t('tasks:admin.rates.summary', { count, total: 3 })).toBe(text);
  });
});
