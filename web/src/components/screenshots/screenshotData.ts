import { invokeCommand } from '../../bridge/invoke';

// The data URLs of uploaded screenshots, shared by every report view of the page: at most 80,
// the least recently used dropped first.
export const SCREENSHOT_CACHE_LIMIT = 80;
const cache = new Map<string, string>();

export async function loadScreenshotData(clientUuid: string): Promise<string> {
  const held = cache.get(clientUuid);
  if (held !== undefined) {
    cache.delete(clientUuid);
    cache.set(clientUuid, held);
    return held;
  }
  const answer = await invokeCommand('admin_screenshot_data', { clientUuid });
  cache.set(clientUuid, answer);
  while (cache.size > SCREENSHOT_CACHE_LIMIT) cache.delete(cache.keys().next().value!);
  return answer;
}

export function cachedScreenshotCount(): number {
  return cache.size;
}

// The content type of the answer is the service's, unchecked: only a plain base64 WebP, PNG or
// JPEG data URL is drawn; anything else is not an image we show.
const IMAGE_DATA_URL = /^data:image\/(webp|png|jpeg);base64,([A-Za-z0-9+/]+={0,2})$/i;

export function safeImageSrc(answer: unknown): string | null {
  if (typeof answer !== 'string') return null;
  const match = IMAGE_DATA_URL.exec(answer);
  if (!match) return null;
  return `data:image/${match[1]!.toLowerCase()};base64,${match[2]}`;
}
