import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { keyExists, lookupsIn, missingKeys, sourceProgram, visibleTextsIn } from './code.mjs';
import { checkLanguage, flatten } from './tables.mjs';

const englishTable = {
  common: { hello: 'Hello {{name}}', nav: { More: 'More' } },
  settings: { apps_one: '{{count}} app', apps_other: '{{count}} apps', skipAppsCount_one: '{{count}} app', skipAppsCount_other: '{{count}} apps' },
  media: { screenshots: { captured: 'Captured {{count}} display.', captured_other: 'Captured {{count}} displays.' } },
  tasks: { admin: { projects: { accessCount_one: '{{count}} person', accessCount_other: '{{count}} people' } } },
};
const english = flatten(englishTable);

const french = {
  common: { hello: 'Bonjour {{name}}', nav: { More: 'Plus' } },
  settings: { apps_one: '{{count}} appli', apps_other: '{{count}} applis', skipAppsCount_one: '{{count}} appli', skipAppsCount_other: '{{count}} applis' },
  media: { screenshots: { captured: '{{count}} écran capturé.', captured_other: '{{count}} écrans capturés.' } },
  tasks: { admin: { projects: { accessCount_one: '{{count}} personne', accessCount_other: '{{count}} personnes' } } },
};

const withProjects = (table, projects) => ({ ...table, tasks: { admin: { projects } } });

describe('tables', () => {
  it('accepts a complete translation', () => {
    expect(checkLanguage(english, 'fr', french)).toEqual([]);
  });

  it('holds each language to its own plural forms', () => {
    const chinese = withProjects(french, { accessCount_other: '{{count}} 人' });
    expect(checkLanguage(english, 'zh', chinese)).toEqual([]);
    expect(checkLanguage(english, 'fr', chinese)).toEqual(['fr: missing tasks:admin.projects.accessCount_one']);
    expect(checkLanguage(english, 'zh', french)).toEqual(['zh: unexpected tasks:admin.projects.accessCount_one']);
  });

  it('wants the Russian forms in their place', () => {
    const russian = {
      ...french,
      settings: { apps_one: 'a {{count}}', apps_other: 'b {{count}}', skipAppsCount_one: 'c {{count}}', skipAppsCount_few: 'd {{count}}', skipAppsCount_many: 'e {{count}}', skipAppsCount_other: 'f {{count}}' },
      media: { screenshots: { captured: 'g {{count}}', captured_one: 'h {{count}}', captured_few: 'i {{count}}', captured_many: 'j {{count}}', captured_other: 'k {{count}}' } },
      tasks: { admin: { projects: { accessCount_one: 'l {{count}}', accessCount_few: 'm {{count}}', accessCount_many: 'n {{count}}', accessCount_other: 'o {{count}}' } } },
    };
    expect(checkLanguage(english, 'ru', russian)).toEqual([]);
    const swapped = { ...russian, tasks: { admin: { projects: { accessCount_one: 'l {{count}}', accessCount_many: 'n {{count}}', accessCount_few: 'm {{count}}', accessCount_other: 'o {{count}}' } } } };
    expect(checkLanguage(english, 'ru', swapped)).toEqual([
      'ru: tasks:admin.projects.accessCount_many stands where tasks:admin.projects.accessCount_few belongs',
    ]);
    expect(checkLanguage(english, 'ru', french)).toHaveLength(7);
  });

  it('finds changed placeholders, empty texts and sentences left in English', () => {
    const broken = {
      ...french,
      common: { hello: 'Bonjour {{nom}}', nav: { More: 'More' } },
      settings: { ...french.settings, apps_one: ' ', apps_other: '{{count}} apps' },
      media: { screenshots: { ...french.media.screenshots, captured: 'Captured {{count}} display.' } },
    };
    expect(checkLanguage(english, 'fr', broken)).toEqual([
      'fr: common:hello has placeholders [nom], English has [name]',
      'fr: settings:apps_one has no text',
      'fr: media:screenshots.captured is still English ("Captured {{count}} display.")',
    ]);
  });
});

describe('lookups in code', () => {
  const source = `
    import { useTranslation, Trans } from 'react-i18next';
    // i18n-keys: settings
    const UNITS = ['minUnit', 'secUnit'] as const;
    export function Screen({ id }: { id: string }) {
      const { t } = useTranslation(['settings', 'permissions']);
      const title = t('title');
      return <div title={t('common:nav.More')}>{t('other', { ns: 'tasks' })}{t(\`nav.\${id}\`)}<Trans i18nKey="intro" ns="media" /></div>;
    }
    function Plain() {
      const { t } = useTranslation();
      return <p>{t('loading')}</p>;
    }`;

  it('resolves the namespaces of each lookup', () => {
    const found = lookupsIn('Screen.tsx', source).map(({ key, namespaces, pattern }) => [key, namespaces.join(','), Boolean(pattern)]);
    expect(found).toEqual([
      ['title', 'settings,permissions', false],
      ['common:nav.More', 'settings,permissions', false],
      ['other', 'tasks', false],
      ['`nav.${id}`', 'settings,permissions', true],
      ['intro', 'media', false],
      ['loading', 'common', false],
      ['minUnit', 'settings', false],
      ['secUnit', 'settings', false],
    ]);
  });

  it.each([
    [{ key: 'hello', namespaces: ['settings', 'common'] }, true],
    [{ key: 'common:nav.More', namespaces: ['settings'] }, true],
    [{ key: 'apps', namespaces: ['settings'] }, true],
    [{ key: 'screenshots.captured', namespaces: ['media'] }, true],
    [{ key: 'nav.Less', namespaces: ['common'] }, false],
    [{ key: 'hello', namespaces: ['settings'] }, false],
    [{ key: '`nav.${id}`', pattern: ['nav.', ''], namespaces: ['common'] }, true],
    [{ key: '`nav.${id}`', pattern: ['nav.', ''], namespaces: ['tasks'] }, false],
    [{ key: '`tasks:admin.${x}`', pattern: ['tasks:admin.', ''], namespaces: ['common'] }, true],
  ])('%j exists: %s', (lookup, exists) => {
    expect(keyExists(english, lookup)).toBe(exists);
  });
});

describe('template keys', () => {
  // Each part's type tells the values it takes; a typo in any one of them is a missing key.
  const source = `
    type Kind = 'More' | 'Mroe';
    export function Screen({ kind, id, on }: { kind: Kind; id: string; on: boolean }) {
      return [t(\`nav.\${kind}\`), t(\`nav.\${on ? 'More' : 'Less'}\`), t(\`nav.\${id}\`), t(\`nav.\${id}\`, { defaultValue: id })];
    }
    declare function t(key: string, options?: object): string;`;

  it('builds every key a template can make and reports the missing ones', () => {
    const dir = mkdtempSync(join(tmpdir(), 'catalogue-'));
    try {
      const file = join(dir, 'Screen.tsx');
      writeFileSync(file, source);
      const found = lookupsIn(file, source, sourceProgram([file]));
      expect(found.map(({ keys, fallback }) => [keys, fallback])).toEqual([
        [['nav.More', 'nav.Mroe'], false],
        [['nav.More', 'nav.Less'], false],
        [undefined, false],
        [undefined, true],
      ]);
      expect(found.map((lookup) => missingKeys(english, lookup))).toEqual([['nav.Mroe'], ['nav.Less'], [], []]);
    } finally {
      rmSync(dir, { recursive: true });
    }
  });
});

describe('visible texts in markup', () => {
  const texts = (code) =>
    visibleTextsIn('View.tsx', code, new Set(['Something went wrong.'])).map(({ where, text }) => `${where}: ${text}`);

  it('finds texts that are not looked up', () => {
    const code = `export const V = ({ on }: { on: boolean }) => (
      <section aria-label="Main area" className="wide-card">
        <h1>Hello   there</h1>
        <input placeholder={'Your name'} alt="" />
        <p title={on ? 'Shown' : t('x')}>{on && 'Ready'}{on ? t('y') : "Not yet"}</p>
      </section>);`;
    expect(texts(code)).toEqual(['aria-label: Main area', 'text: Hello there', 'placeholder: Your name', 'title: Shown', 'text: Ready', 'text: Not yet']);
  });

  it('lets lookups, symbols, class names and the fixed English texts pass', () => {
    const code = `export const V = () => (
      <p className="muted note" data-state="open" title={t('a')}>{t('b')} · → {'×'} 127.0.0.1 : {port} %<span>Something went wrong.</span></p>);`;
    expect(texts(code)).toEqual([]);
  });
});
