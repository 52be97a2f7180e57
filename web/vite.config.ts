/// <reference types="vitest/config" />
import { defineConfig, loadEnv } from 'vite';
import react from '@vitejs/plugin-react';
import { isMeasurementId } from './src/analytics/measurementId.ts';

// CMake builds into its own build directory (ORV_WEB_OUT_DIR) so the source tree stays clean.
export default defineConfig(({ mode }) => {
  const env = loadEnv(mode, process.cwd(), 'VITE_');
  const analyticsId = env.VITE_ANALYTICS_ID ?? '';
  if (analyticsId !== '' && !isMeasurementId(analyticsId)) {
    throw new Error(`VITE_ANALYTICS_ID must be "G-" and ten capital letters or digits, got "${analyticsId}"`);
  }
  return {
    plugins: [react()],
    base: '/',
    server: { host: '127.0.0.1', port: 1420, strictPort: true },
    build: {
      outDir: process.env.ORV_WEB_OUT_DIR || 'dist',
      emptyOutDir: true,
    },
    test: {
      environment: 'jsdom',
      include: ['src/**/*.test.{ts,tsx}', 'scripts/**/*.test.mjs'],
    },
  };
});
