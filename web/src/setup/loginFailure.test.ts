import { describe, expect, it } from 'vitest';
import { createI18n } from '../i18n/createI18n';
import { TRANSLATIONS } from '../i18n/translations';
import { loginFailure } from './loginFailure';

const LOCKED_500 = 'backend returned 500 Internal Server Error: {"error":"Account locked after too many attempts"}';

function inLanguage(code: string) {
  localStorage.setItem('locale', code);
  const i18n = createI18n(TRANSLATIONS);
  return (key: string, options?: Record<string, unknown>) => i18n.t(key, options);
}

describe('loginFailure', () => {
  it.each([
    ['rejected: backend returned 401 Unauthorized: {"error": "invalid credentials"}', 'The email, username or password is wrong.', ''],
    ['backend returned 401 Unauthorized', 'The email, username or password is wrong.', ''],
    [LOCKED_500, 'You were not signed in: the account is locked after too many tries. Wait a while, then try again. If it stays locked, ask your workspace owner.', 'Details: Account locked after too many attempts'],
    ['rejected: backend returned 423 Locked', 'You were not signed in: the account is locked after too many tries. Wait a while, then try again. If it stays locked, ask your workspace owner.', 'Details: rejected: backend returned 423 Locked'],
    ['backend returned 429 Too Many Requests: {"error":"slow down"}', 'You were not signed in: there were too many tries in a short time. Wait a few minutes, then try again.', 'Details: slow down'],
    ['rejected: backend returned 403 Forbidden: {"error":"Account suspended"}', 'You were not signed in: the service refused the sign-in. Check the email or username. If it keeps happening, ask your workspace owner whether this account may sign in.', 'Details: Account suspended'],
    ['network error: Couldn\'t connect to server', 'You were not signed in: the service could not be reached. Check your connection and try again.', ''],
    ['network error: Operation timed out after 30000 milliseconds', 'You were not signed in: the service did not answer. Try again.', ''],
    ['backend returned 500 Internal Server Error: {"error":"database is locked"}', 'You were not signed in: the service had a problem. Try again in a moment.', 'Details: database is locked'],
    ['backend returned 503 Service Unavailable: {"error": "down for maintenance"}', 'You were not signed in: the service had a problem. Try again in a moment.', 'Details: down for maintenance'],
    ['backend did not identify the account', 'You were not signed in: something went wrong. Try again.', 'Details: backend did not identify the account'],
  ])('says %j in our words', (failure, sentence, detail) => {
    const { sentence: said, detail: shownDetail } = loginFailure(inLanguage('en'), failure);
    expect([said, shownDetail]).toEqual([sentence, detail]);
  });

  it.each([
    ['ru', 'Вход не выполнен: аккаунт заблокирован после слишком многих попыток.', 'Вход не выполнен: было слишком много попыток за короткое время.', 'Подробности: Account locked after too many attempts'],
    ['fr', 'La connexion n’a pas abouti : le compte est verrouillé après trop de tentatives.', 'La connexion n’a pas abouti : il y a eu trop de tentatives en peu de temps.', 'Détails : Account locked after too many attempts'],
    ['ja', 'サインインできませんでした：試行が多すぎたため、アカウントがロックされています。', 'サインインできませんでした：短時間に試行が多すぎました。', '詳細：Account locked after too many attempts'],
    ['uz', 'Tizimga kirilmadi: juda ko‘p urinishdan so‘ng hisob bloklangan.', 'Tizimga kirilmadi: qisqa vaqt ichida juda ko‘p urinish bo‘ldi.', 'Tafsilotlar: Account locked after too many attempts'],
  ])('says a locked account and too many tries in %s, the service\'s English only as the detail', (code, locked, tooMany, detail) => {
    const t = inLanguage(code);
    const shown = loginFailure(t, LOCKED_500);
    expect(shown.sentence.startsWith(locked)).toBe(true);
    expect(shown.detail).toBe(detail);
    expect(loginFailure(t, 'backend returned 429 Too Many Requests').sentence.startsWith(tooMany)).toBe(true);
  });
});
