import { invokeShell } from './invoke';

// Opens an address in the default browser through the shell's link opener.
export async function openExternalUrl(url: string): Promise<void> {
  await invokeShell('plugin:opener|open_url', { url });
}
