// Rules for the translation tables: the same keys in the same order in every language, except
// for the plural forms each language has, and the same placeholders as the English text.

// Texts with a count whose English table holds "_one" and "_other": languages with only the
// "other" category drop "_one", Russian adds "_few" and "_many" before "_other".
const COUNTED = [
  'common:feedback.mine.badge',
  'screens:activity.keysTooltip',
  'screens:admin.employeeCount',
  'tasks:admin.projects.accessCount',
  'tasks:admin.projects.summary',
  'tasks:admin.tasks.openCount',
  'tasks:admin.detail.peopleCount',
  'tasks:admin.detail.keystrokes',
  'tasks:invoice.countSub',
];
const ONLY_OTHER = { drop: COUNTED.map((key) => `${key}_one`) };

// Plural categories differ between languages: these are the only allowed differences from English.
export const PLURAL_DIFFERENCES = {
  zh: ONLY_OTHER,
  ja: ONLY_OTHER,
  vi: ONLY_OTHER,
  id: ONLY_OTHER,
  ru: {
    // inserted, in this order, right before the anchor key
    insertBefore: {
      'settings:skipAppsCount_other': ['settings:skipAppsCount_few', 'settings:skipAppsCount_many'],
      'media:screenshots.captured_other': [
        'media:screenshots.captured_one',
        'media:screenshots.captured_few',
        'media:screenshots.captured_many',
      ],
      ...Object.fromEntries(COUNTED.map((key) => [`${key}_other`, [`${key}_few`, `${key}_many`]])),
    },
  },
};

const PLURAL_SUFFIX = /_(zero|one|two|few|many|other)$/;
const PLACEHOLDER = /\{\{\s*([^}\s,]+)[^}]*\}\}/g;

// "ns:path.to.leaf" → text, in table order.
export function flatten(table) {
  const texts = new Map();
  const walk = (prefix, node) => {
    for (const [key, value] of Object.entries(node)) {
      const path = prefix.endsWith(':') ? prefix + key : `${prefix}.${key}`;
      if (typeof value === 'string') texts.set(path, value);
      else if (value && typeof value === 'object') walk(path, value);
      else texts.set(path, value);
    }
  };
  for (const [ns, tree] of Object.entries(table)) walk(`${ns}:`, tree);
  return texts;
}

export function expectedKeys(englishKeys, language) {
  const rule = PLURAL_DIFFERENCES[language] ?? {};
  const drop = new Set(rule.drop ?? []);
  const keys = [];
  for (const key of englishKeys) {
    keys.push(...(rule.insertBefore?.[key] ?? []));
    if (!drop.has(key)) keys.push(key);
  }
  return keys;
}

export function placeholders(text) {
  return [...new Set([...text.matchAll(PLACEHOLDER)].map((m) => m[1]))].sort();
}

// The English text a translated key answers to: the same key, else its plural family's text.
function englishFor(english, key) {
  if (english.has(key)) return english.get(key);
  const base = key.replace(PLURAL_SUFFIX, '');
  return english.get(`${base}_other`) ?? english.get(base);
}

// A text of two words or more that equals the English one was left untranslated; a single word
// or an address may rightly be the same (Admin, Total, you@example.com).
function untranslated(text, source) {
  const words = text.replace(PLACEHOLDER, ' ').split(/\s+/).filter((word) => /\p{L}/u.test(word));
  return text === source && words.length >= 2;
}

export function checkLanguage(english, language, table) {
  const problems = [];
  const texts = flatten(table);
  const expected = expectedKeys([...english.keys()], language);
  const actual = [...texts.keys()];
  const actualSet = new Set(actual);
  const expectedSet = new Set(expected);
  for (const key of expected) if (!actualSet.has(key)) problems.push(`${language}: missing ${key}`);
  for (const key of actual) if (!expectedSet.has(key)) problems.push(`${language}: unexpected ${key}`);
  if (problems.length === 0) {
    const at = expected.findIndex((key, i) => actual[i] !== key);
    if (at >= 0) problems.push(`${language}: ${actual[at]} stands where ${expected[at]} belongs`);
  }
  for (const [key, text] of texts) {
    if (typeof text !== 'string' || text.trim() === '') {
      problems.push(`${language}: ${key} has no text`);
      continue;
    }
    const source = englishFor(english, key);
    if (source === undefined) continue;
    const want = placeholders(source).join(', ');
    const got = placeholders(text).join(', ');
    if (want !== got) problems.push(`${language}: ${key} has placeholders [${got}], English has [${want}]`);
    if (language !== 'en' && untranslated(text, source)) {
      problems.push(`${language}: ${key} is still English ("${text}")`);
    }
  }
  return problems;
}
