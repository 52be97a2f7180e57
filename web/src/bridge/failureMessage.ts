import { classifyFailure } from './failureKind';

// What did not happen, in the texts' `common:failure.what` keys.
export type FailedAction =
  | 'taskSave'
  | 'taskDelete'
  | 'entrySave'
  | 'entryDelete'
  | 'memberSave'
  | 'memberRemove'
  | 'invoiceSubmit'
  | 'invoiceDelete'
  | 'export'
  | 'settings'
  | 'teamDelete'
  | 'rateSave'
  | 'rateDelete';

// A failure as shown: our sentence (what did not happen, why, what to do) and the service's or the
// system's own words, if any, as a detail. The process's log keeps the whole failure.
export type ShownFailure = { sentence: string; detail: string };

type Translate = (key: string, options?: Record<string, unknown>) => string;

// The parts are texts of ours: they are not isolated as foreign words are.
const OURS = { interpolation: { escapeValue: false } };

export function failureMessage(t: Translate, action: FailedAction, failure: unknown): ShownFailure {
  const { kind, detail } = classifyFailure(failure);
  return shownFailure(t, {
    what: t(`common:failure.what.${action}`),
    why: t(`common:failure.why.${kind}`),
    todo: t(`common:failure.todo.${kind}`),
    detail,
  });
}

// The same shape from parts a screen words itself (sign-in says why in words of its own).
export function shownFailure(t: Translate, parts: { what: string; why: string; todo: string; detail: string }): ShownFailure {
  const { what, why, todo, detail } = parts;
  const sentence = t('common:failure.sentence', { what, why, todo, ...OURS });
  return { sentence, detail: detail ? t('common:failure.detail', { detail }) : '' };
}
