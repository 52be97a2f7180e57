import { useLayoutEffect } from 'react';

const DARK_QUERY = '(prefers-color-scheme: dark)';

function isSystem(theme: string) {
  return theme.toLowerCase() === 'system';
}

// Sets `data-theme` on the document element; "system" follows the colour scheme of the desktop.
export function applyTheme(theme: string, doc: Document = document) {
  const value = isSystem(theme)
    ? typeof matchMedia === 'function' && matchMedia(DARK_QUERY).matches
      ? 'dark'
      : 'light'
    : theme.toLowerCase();
  doc.documentElement.setAttribute('data-theme', value);
}

// Applies the held theme whenever it changes and, for "system", whenever the desktop's changes;
// before the frame that shows a screen, so that its first paint is in the theme.
export function useTheme(theme: string) {
  useLayoutEffect(() => {
    applyTheme(theme);
    if (!isSystem(theme) || typeof matchMedia !== 'function') return;
    const query = matchMedia(DARK_QUERY);
    const follow = () => applyTheme(theme);
    query.addEventListener('change', follow);
    return () => query.removeEventListener('change', follow);
  }, [theme]);
}
