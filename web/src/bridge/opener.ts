import { nativeBridge } from './native';

// Opens an address in the default browser through the shell's link opener.
export async function openExternalUrl(url: string): Promise<void> {
  await nativeBridge().invoke('plugin:opener|open_url', { url });
}
