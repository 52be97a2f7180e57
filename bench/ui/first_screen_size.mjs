// JS and CSS the first screen loads (fonts apart), each file compressed with brotli at quality 11,
// as the shipped page loads them in Chromium from the embedded table: everything fetched until
// the network is idle after the first render. Target < 350 KB.
import { brotliCompressSync, constants } from 'node:zlib';
import { withApp } from '../../tests/e2e/support/harness.mjs';
import { FIRST_SCREEN } from '../../tests/e2e/window/screens.mjs';

await withApp({ settings: FIRST_SCREEN.settings, goto: false }, async (h) => {
  const files = [];
  h.page.on('response', (response) => {
    const type = response.request().resourceType();
    if (type === 'script' || type === 'stylesheet') files.push(response);
  });
  await h.page.goto('http://app.localhost/', { waitUntil: 'networkidle' });
  await h.page.locator(FIRST_SCREEN.ready).first().waitFor();
  let raw = 0;
  let compressed = 0;
  const lines = [];
  for (const response of files) {
    const body = await response.body();
    const size = brotliCompressSync(body, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
    raw += body.length;
    compressed += size;
    lines.push(`  ${new URL(response.url()).pathname}: ${body.length} bytes, ${size} brotli`);
  }
  console.log(lines.join('\n'));
  console.log(`first screen JS+CSS: ${(compressed / 1024).toFixed(1)} KiB brotli (${(raw / 1024).toFixed(1)} KiB raw) ` +
    `in ${files.length} files; target < 350 KB`);
});
