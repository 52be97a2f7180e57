import { errorText } from '../bridge/errorText';

type Texts = { wrongCredentials: string; unreachable: string };

// What the sign-in screen says of a refused sign-in: a sentence of its own for the refusals a
// person meets there (the process keeps the service's words in its log), else the service's own
// "error" message.
export function loginFailureText(failure: unknown, texts: Texts): string {
  const text = String(failure ?? '');
  if (/^(rejected: )?backend returned 401\b/.test(text)) return texts.wrongCredentials;
  if (text.startsWith('network error')) return texts.unreachable;
  return errorText(failure, texts.unreachable);
}
