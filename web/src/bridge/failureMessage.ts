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
  | 'settings';

// A failure as shown: our sentence (what did not happen, why, what to do) and the service's or the
// system's own words, if any, as a detail. The process's log keeps the whole failure.
export type ShownFailure = { sentence: string; detail: string };

type Translate = (key: string, options?: Record<string, unknown>) => string;

// The parts are texts of ours: they are not isolated as foreign words are.
const OURS = { interpolation: { escapeValue: false } };

export function failureMessage(t: Translate, action: FailedAction, failure: unknown): ShownFailure {
  const { kind, detail } = classifyFailure(failure);
  const sentence = t('common:failure.sentence', {
    what: t(`common:failure.what.${action}`),
    why: t(`common:failure.why.${kind}`),
    todo: t(`common:failure.todo.${kind}`),
    ...OURS,
  });
  return { sentence, detail: detail ? t('common:failure.detail', { detail }) : '' };
}
