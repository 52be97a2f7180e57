import { describe, expect, it } from 'vitest';
import { createI18n } from '../i18n/createI18n';
import { TRANSLATIONS } from '../i18n/translations';
import { type FailedAction, failureMessage } from './failureMessage';

function inLanguage(code: string) {
  localStorage.setItem('locale', code);
  const i18n = createI18n(TRANSLATIONS);
  return (key: string, options?: Record<string, unknown>) => i18n.t(key, options);
}

const TIMEOUT = 'backend returned 500 Internal Server Error: {"error": "upstream timeout"}';
const LOCKED = 'rejected: backend returned 500 Internal Server Error: {"error":"database is locked"}';
const READ_ONLY = '[folder-not-writable] create /media/ro/.activity_sample.csv.10917-1.tmp: Read-only file system';
const DATA_READ_ONLY = '[data-folder-not-writable] create /home/a/.local/share/x/settings.1.tmp: Permission denied';

describe('a failure in the person\'s words, the raw text only as the detail', () => {
  it.each<[string, FailedAction, unknown, string, string]>([
    ['a service timeout', 'memberSave', TIMEOUT, 'The member was not saved: the service did not answer. Try again.', 'Details: upstream timeout'],
    ['a transport timeout', 'entrySave', 'network error: Operation timed out after 30001 milliseconds', 'The time entry was not saved: the service did not answer. Try again.', ''],
    ['the service failing', 'taskSave', LOCKED, 'The task was not saved: the service had a problem. Try again in a moment.', 'Details: database is locked'],
    ['no connection', 'taskSave', 'network error: Could not connect to server', 'The task was not saved: the service could not be reached. Check your connection and try again.', ''],
    ['a refusal', 'entryDelete', 'backend returned 409 Conflict: {"error":"entry is invoiced"}', 'The time entry was not deleted: the service refused it. Check what you entered and try again.', 'Details: entry is invoiced'],
    ['a read-only export folder', 'export', READ_ONLY, 'Nothing was exported: cannot write to this folder. Choose another folder.', 'Details: create /media/ro/.activity_sample.csv.10917-1.tmp: Read-only file system'],
    ['a read-only data folder', 'settings', DATA_READ_ONLY, "The setting was not saved: the app's data folder cannot be written to. Check that the disk is not full or read-only, then try again.", 'Details: create /home/a/.local/share/x/settings.1.tmp: Permission denied'],
    ['an unknown kind in brackets', 'export', '[later-kind] odd', 'Nothing was exported: something went wrong. Try again.', 'Details: [later-kind] odd'],
    ['too many tries', 'teamDelete', 'backend returned 429 Too Many Requests', 'The team was not deleted: there were too many tries in a short time. Wait a few minutes, then try again.', 'Details: backend returned 429 Too Many Requests'],
    ['a refused rate delete', 'rateDelete', 'rejected: backend returned 404 Not Found: {"error":"no such rate"}', 'The rate was not deleted: the service refused it. Check what you entered and try again.', 'Details: no such rate'],
    ['nothing said', 'invoiceSubmit', undefined, 'The invoice was not submitted: something went wrong. Try again.', ''],
  ])('%s', (_, action, failure, sentence, detail) => {
    expect(failureMessage(inLanguage('en'), action, failure)).toEqual({ sentence, detail });
  });

  it.each([
    ['ru', 'Задача не сохранена: сервис не ответил. Повторите попытку.', 'Ничего не экспортировано: в эту папку нельзя записывать. Выберите другую папку.'],
    ['fr', 'La tâche n’a pas été enregistrée : le service n’a pas répondu. Réessayez.', 'Rien n’a été exporté : impossible d’écrire dans ce dossier. Choisissez un autre dossier.'],
    ['ja', 'タスクは保存されませんでした：サービスが応答しませんでした。もう一度お試しください。', '何もエクスポートされませんでした：このフォルダーに書き込めません。別のフォルダーを選んでください。'],
    ['uz', 'Vazifa saqlanmadi: xizmat javob bermadi. Qaytadan urinib ko‘ring.', 'Hech narsa eksport qilinmadi: bu jildga yozib bo‘lmaydi. Boshqa jildni tanlang.'],
  ])('%s', (code, timeout, readOnly) => {
    const t = inLanguage(code);
    expect(failureMessage(t, 'taskSave', TIMEOUT).sentence).toBe(timeout);
    expect(failureMessage(t, 'export', READ_ONLY).sentence).toBe(readOnly);
    expect(failureMessage(t, 'export', READ_ONLY).detail).toContain('Read-only file system');
  });

  it('every language has every sentence part', () => {
    const en = inLanguage('en');
    for (const code of ['es', 'fr', 'id', 'ja', 'ru', 'uz', 'vi', 'zh']) {
      const t = inLanguage(code);
      for (const failure of [TIMEOUT, LOCKED, READ_ONLY, DATA_READ_ONLY, 'network error: x', 'backend returned 400 Bad Request', 'backend returned 429 Too Many Requests', 'odd']) {
        const { sentence } = failureMessage(t, 'settings', failure);
        expect(sentence).not.toMatch(/common:|failure\./);
        expect(sentence).not.toBe(failureMessage(en, 'settings', failure).sentence);
      }
    }
  });
});
