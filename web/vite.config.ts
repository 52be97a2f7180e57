/// <reference types="vitest/config" />
import { writeFileSync } from 'node:fs';
import { type Plugin, defineConfig, loadEnv } from 'vite';
import react from '@vitejs/plugin-react';
import { isMeasurementId } from './src/analytics/measurementId.ts';
import { type PolicyInputs, contentSecurityPolicy } from './scripts/content-security-policy.ts';

// Writes the start page's Content-Security-Policy where the asset-table generator reads it
// (ORV_WEB_CSP_FILE, set by CMake), so the shell serves it with index.html.
function policyFile(inputs: PolicyInputs): Plugin {
  return {
    name: 'orvalune-content-security-policy',
    apply: 'build',
    closeBundle() {
      const file = process.env.ORV_WEB_CSP_FILE;
      if (file) writeFileSync(file, contentSecurityPolicy(inputs) + '\n');
    },
  };
}

// CMake builds into its own build directory (ORV_WEB_OUT_DIR) so the source tree stays clean.
export default defineConfig(({ mode }) => {
  const env = loadEnv(mode, process.cwd(), 'VITE_');
  const analyticsId = env.VITE_ANALYTICS_ID ?? '';
  if (analyticsId !== '' && !isMeasurementId(analyticsId)) {
    throw new Error(`VITE_ANALYTICS_ID must be "G-" and ten capital letters or digits, got "${analyticsId}"`);
  }
  return {
    plugins: [
      react(),
      policyFile({
        errorDsn: env.VITE_ERROR_DSN,
        analyticsId: analyticsId,
        analyticsTagUrl: env.VITE_ANALYTICS_TAG_URL,
      }),
    ],
    base: '/',
    server: { host: '127.0.0.1', port: 1420, strictPort: true },
    build: {
      outDir: process.env.ORV_WEB_OUT_DIR || 'dist',
      emptyOutDir: true,
    },
    test: {
      environment: 'jsdom',
      include: ['src/**/*.test.{ts,tsx}', 'scripts/**/*.test.{ts,mjs}'],
      // Screen tests render whole screens in jsdom: on two busy cores one can take several seconds.
      testTimeout: 30_000,
      // Console lines go straight out: a line logged while a worker closes failed the whole run.
      disableConsoleIntercept: true,
    },
  };
});
