/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_ANALYTICS_ID?: string;
  readonly VITE_ANALYTICS_TAG_URL?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
