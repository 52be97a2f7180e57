import { openExternalUrl } from '../../bridge/opener';

// The browser extension's page, fixed at build time. Only an https address is ever opened.
export function extensionPageUrl(configured: string | undefined = import.meta.env.VITE_EXTENSION_PAGE_URL): string | undefined {
  try {
    const url = new URL(configured ?? '');
    return url.protocol === 'https:' ? url.href : undefined;
  } catch {
    return undefined;
  }
}

export function openExtensionPage(): void {
  const url = extensionPageUrl();
  if (url) openExternalUrl(url).catch(() => undefined);
}
