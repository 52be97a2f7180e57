// Turns a failed command into display text: the service's own "error" message when the text ends
// with a one-line JSON body, the fallback for transport failures and empty texts.
export function errorText(failure: unknown, fallback: string): string {
  const text = failure === null || failure === undefined ? '' : String(failure);
  const picked = trailingJsonError(text);
  if (picked !== undefined) return picked;
  if (text.startsWith('network error')) return fallback;
  return text || fallback;
}

function trailingJsonError(text: string): string | undefined {
  if (!text.endsWith('}')) return undefined;
  for (let start = text.indexOf('{'); start !== -1; start = text.indexOf('{', start + 1)) {
    const tail = text.slice(start);
    if (tail.includes('\n')) continue;
    try {
      const body: unknown = JSON.parse(tail);
      if (body && typeof body === 'object' && typeof (body as { error?: unknown }).error === 'string') {
        return (body as { error: string }).error;
      }
    } catch {
      // not JSON from here: try the next brace
    }
    return undefined;
  }
  return undefined;
}
