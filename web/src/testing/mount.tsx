import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import i18n from '../i18n';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface Mounted {
  host: HTMLElement;
  root: Root;
}

// A React root on a fresh element of the page, with the interface in English.
export async function mountRoot(): Promise<Mounted> {
  const host = document.body.appendChild(document.createElement('div'));
  const root = createRoot(host);
  await act(async () => {
    await i18n.changeLanguage('en');
  });
  return { host, root };
}

// Unmounts the root so effects stop, then takes its element off the page.
export function unmountRoot({ host, root }: Mounted): void {
  act(() => root.unmount());
  host.remove();
}
