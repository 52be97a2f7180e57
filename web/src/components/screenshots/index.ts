// The screenshot grid and viewer of the employee reports, also used by the billing task view.
export { ScreenshotReport } from './ScreenshotReport';
export { ScreenshotTile } from './ScreenshotTile';
export { ScreenshotLightbox } from './ScreenshotLightbox';
export { loadScreenshotData, safeImageSrc, SCREENSHOT_CACHE_LIMIT } from './screenshotData';
