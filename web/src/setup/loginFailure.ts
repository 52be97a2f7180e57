import { classifyFailure } from '../bridge/failureKind';
import { type ShownFailure, shownFailure } from '../bridge/failureMessage';

type Translate = (key: string, options?: Record<string, unknown>) => string;

// A failed sign-in as shown, and whether it is about the account typed in (the password field is
// then tied to it), and whether the credentials themselves were refused (the field is then marked).
export type LoginFailure = ShownFailure & { aboutAccount: boolean; wrongCredentials: boolean };

const WRONG_CREDENTIALS = /^(rejected: )?backend returned 401\b/;
// The service answers a locked account with a 500 (or 423) and its own English sentence; a
// "database is locked" behind a 500 is the service's fault, not the account's.
const LOCKED = /\baccount\b[^.]*\blocked\b/i;

// What the sign-in screen says: a wrong password in a sentence of its own; any other refusal as
// what did not happen, why in our words (locked, too many tries, refused, no answer) and what to
// do, with the service's own words only as the detail. The process's log keeps the whole text.
export function loginFailure(t: Translate, failure: unknown): LoginFailure {
  const text = failure === null || failure === undefined ? '' : String(failure);
  if (WRONG_CREDENTIALS.test(text)) {
    return { sentence: t('auth:login.wrongCredentials'), detail: '', aboutAccount: true, wrongCredentials: true };
  }
  const { kind, detail } = classifyFailure(failure);
  const status = /\bbackend returned (\d{3})\b/.exec(text)?.[1];
  const locked = status === '423' || ((kind === 'serviceFault' || kind === 'refused') && LOCKED.test(detail));
  const own = locked ? 'locked' : kind === 'refused' ? 'refused' : null;
  const shown = shownFailure(t, {
    what: t('auth:login.notSignedIn'),
    why: own ? t(`auth:login.why.${own}`) : t(`common:failure.why.${kind}`),
    todo: own ? t(`auth:login.todo.${own}`) : t(`common:failure.todo.${kind}`),
    detail,
  });
  return { ...shown, aboutAccount: own !== null || kind === 'tooManyTries', wrongCredentials: false };
}
