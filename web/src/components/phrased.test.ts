import { describe, expect, it } from 'vitest';
import { phrasesOf } from './Phrased';

describe('phrasesOf', () => {
  it.each([
    ['今日のアクティブ時間', ['今日の', 'アクティブ', '時間']],
    ['最多使用アプリ', ['最多', '使用', 'アプリ']],
    ['スクリーンショット', ['スクリーン', 'ショット']],
    ['画面収録が必要です', ['画面', '収録が', '必要です']],
    ['（任意）メモ', ['（任意）', 'メモ']],
    ['今日活跃时间', ['今日', '活跃', '时间']],
    ['Top app', ['Top app']],
  ])('%s', (text, phrases) => {
    expect(phrasesOf(text)).toEqual(phrases);
  });
});
