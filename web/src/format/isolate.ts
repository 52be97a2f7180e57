// Direction controls: embeddings, overrides, isolates and marks.
const DIRECTION_CONTROL = /[\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]/;
// The two that reverse even Latin letters ("\u202Eevil.exe" reads "exe.live").
const DIRECTION_OVERRIDE = /[\u202D\u202E]/g;
const FIRST_STRONG_ISOLATE = '\u2068';
const POP_DIRECTIONAL_ISOLATE = '\u2069';

// A text from the service or a user as it is shown: without direction overrides, which only ever
// make a name read as something it is not.
export function shownText(text: string): string {
  return text.replace(DIRECTION_OVERRIDE, '');
}

// The same, for places where it joins other text in one string (a translated sentence, an option,
// a tooltip): one that still holds direction controls is wrapped in an isolate, so that they end
// with it instead of reordering what follows. Plain texts are returned as they are.
export function isolateText(text: string): string {
  const shown = shownText(text);
  return DIRECTION_CONTROL.test(shown) ? FIRST_STRONG_ISOLATE + shown + POP_DIRECTIONAL_ISOLATE : shown;
}
