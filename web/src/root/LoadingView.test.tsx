import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, expect, it } from 'vitest';
import '../i18n';
import { AppRoot } from './AppRoot';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

afterEach(() => {
  document.body.innerHTML = '';
});

it('the root starts in the loading view with its texts from the English table', async () => {
  const host = document.body.appendChild(document.createElement('div'));
  const root = createRoot(host);
  await act(async () => root.render(<AppRoot />));
  expect(host.querySelector('.login [role="status"].muted')?.textContent).toBe('Loading…');
  expect(host.textContent).toContain('VemtoTracking');
  act(() => root.unmount());
});
